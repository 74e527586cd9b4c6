// The pictures of the message dialog, one for each kind of message.
#pragma once

#include <QPixmap>

namespace velmarq::app {

// The kinds of message: each shows its picture at the left of the text.
enum MessageKind {
    kMessageInformation = 1,
    kMessageQuestion = 2,
    kMessageWarning = 3,
    kMessageError = 4,
};

// The number of the program's image for a kind of message, or 0 for any other kind (no picture).
int MessageBitmapNumber(int kind);

// The picture of a kind of message, at the given side length in pixels; a null pixmap for a kind
// without one.
QPixmap MessagePicture(int kind, int side);

}  // namespace velmarq::app

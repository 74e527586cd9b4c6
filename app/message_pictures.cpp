/*
 * Maps a message kind to its picture through one small table that both lookups share. The bitmap
 * number and the drawn picture sit in the same row, so a new kind needs just one new row. A kind
 * without a row gives 0 or a null pixmap, not a default picture.
 */
#include "app/message_pictures.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

namespace velmarq::app {
namespace {

struct KindPicture {
    int kind;
    int bitmap;
    // Drawn by the style until the program's own images are built in.
    QStyle::StandardPixmap standard;
};

constexpr KindPicture kPictures[] = {
    {kMessageInformation, 230, QStyle::SP_MessageBoxInformation},
    {kMessageQuestion, 225, QStyle::SP_MessageBoxQuestion},
    {kMessageWarning, 238, QStyle::SP_MessageBoxWarning},
    {kMessageError, 235, QStyle::SP_MessageBoxCritical},
};

const KindPicture* FindKind(int kind) {
    for (const KindPicture& picture : kPictures)
        if (picture.kind == kind)
            return &picture;
    return nullptr;
}

}  // namespace

int MessageBitmapNumber(int kind) {
    const KindPicture* picture = FindKind(kind);
    return picture ? picture->bitmap : 0;
}

QPixmap MessagePicture(int kind, int side) {
    const KindPicture* picture = FindKind(kind);
    if (!picture)
        return {};
    // The style comes from the application object, which must exist by then.
    return QApplication::style()->standardIcon(picture->standard).pixmap(side, side);
}

}  // namespace velmarq::app

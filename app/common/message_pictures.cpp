/*
 * Turns a message kind into an image number and that into a pixmap, scaled only when its width is
 * not already the side asked for.
 */
#include "app/common/message_pictures.h"

#include <Qt>

#include "res/image_ids.h"
#include "res/pixmaps.h"

namespace velmarq::app {

int MessageBitmapNumber(int kind) {
    return res::MessageImage(kind);
}

QPixmap MessagePicture(int kind, int side) {
    const int image = res::MessageImage(kind);
    if (image == 0)
        return {};
    const QPixmap picture = res::FindImage(image);
    if (picture.isNull() || picture.width() == side)
        return picture;
    return picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace velmarq::app

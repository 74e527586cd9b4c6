#include "res/pixmaps.h"

#include <QString>

#include <cassert>
#include <mutex>

// The resources live in a static library: naming their initialiser here makes the linker keep
// them, and registers them before the first image is read.
static void InitialiseImageResources() {
    Q_INIT_RESOURCE(images);
}

namespace velmarq::res {

QPixmap FindImage(int id) {
    static std::once_flag once;
    std::call_once(once, InitialiseImageResources);
    return QPixmap(QStringLiteral(":/velmarq/images/%1.png").arg(id));
}

QPixmap Image(int id) {
    QPixmap image = FindImage(id);
    assert(!image.isNull() && "an image number the resources lack");
    return image;
}

int StripLength(int id) {
    const QPixmap strip = FindImage(id);
    if (strip.isNull() || strip.height() == 0)
        return 0;
    return strip.width() / strip.height();
}

QPixmap StripImage(int id, int index) {
    const QPixmap strip = FindImage(id);
    const int size = strip.height();
    if (size == 0 || index < 0 || index >= strip.width() / size)
        return QPixmap();
    return strip.copy(index * size, 0, size, size);
}

QIcon StripIcon(int id, int index) {
    const QPixmap image = StripImage(id, index);
    return image.isNull() ? QIcon() : QIcon(image);
}

}  // namespace velmarq::res

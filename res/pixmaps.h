// The program's images as Qt pixmaps and icons, read from the resources built into the program.
// The numbers are in res/image_ids.h. Pixmaps are made on the GUI thread only.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace velmarq::res {

// The image of that number (a whole strip for a strip), or a null pixmap when there is none.
QPixmap FindImage(int id);
// The same; a number without an image is a programming error: it fails an assertion in debug
// builds and gives a null pixmap otherwise.
QPixmap Image(int id);
// How many squares the strip holds (1 for a single image, 0 for none).
int StripLength(int id);
// One square of a strip, at `index` from 0; null outside the strip.
QPixmap StripImage(int id, int index);
QIcon StripIcon(int id, int index);

}  // namespace velmarq::res

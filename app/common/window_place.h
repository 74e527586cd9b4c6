// Where a small window goes over its owner so that it hides none of the owner's texts.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

namespace velmarq::app {

// The screen areas of the owner's shown texts: the lines a label writes, a button or a text field
// whole.
std::vector<QRect> ShownTextAreas(const QWidget& owner);

// The top-left corner of a window of `size` that covers none of `texts`: inside `inside` as near
// to `near` as can be; else just below `frame` (the owner with its window frame), else just above
// it, on `screen`; else centred on `near` after all.
QPoint PlaceClearOf(const std::vector<QRect>& texts, const QRect& inside, const QRect& frame,
                    const QSize& size, const QPoint& near, const QRect& screen);

}  // namespace velmarq::app

// Drawing pieces of the two-pane splitter: edges, buttons in their three states and the glyphs.
#pragma once

#include <QRect>

#include <cstdint>

#include "ui/navigation/bi_splitter_layout.h"

class QColor;
class QPainter;

namespace velmarq::ui {

struct SplitterColors;

// Glyph indexes: arrows left, right, down, up, and the close cross.
inline constexpr int kGlyphLeft = 0;
inline constexpr int kGlyphRight = 1;
inline constexpr int kGlyphDown = 2;
inline constexpr int kGlyphUp = 3;
inline constexpr int kGlyphClose = 4;

QRect ToQRect(const SplitterRect& r);
// A one-pixel edge: the top and left lines in one colour, the bottom and right lines in another.
void DrawEdge(QPainter& painter, const QRect& rect, const QColor& topLeft,
              const QColor& bottomRight);
// A button in its state and look with its glyph centred; nothing for an empty rectangle.
void DrawButton(QPainter& painter, const CBtn& button, int glyph, std::uint32_t look, int glyphSize,
                const SplitterColors& colors);
// The glyph of the index centred in `rect`, at most `size` pixels across.
void DrawGlyph(QPainter& painter, const QRect& rect, int glyph, int size, const QColor& color);

}  // namespace velmarq::ui

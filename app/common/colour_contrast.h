// How well text of one colour reads on a ground of another: the contrast ratio of their relative
// luminances, as the accessibility guidelines define it (1 for equal colours, 21 for black on
// white; 4.5 is what body text needs).
#pragma once

class QColor;

namespace velmarq::app {

inline constexpr double kReadableContrast = 4.5;

double ContrastRatio(const QColor& a, const QColor& b);

}  // namespace velmarq::app

/*
 * Works out the contrast ratio of two colours from their red, green and blue; alpha plays no part.
 */
#include "app/common/colour_contrast.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace velmarq::app {
namespace {

// One sRGB channel of 0 to 1, made linear.
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double x = RelativeLuminance(a);
    const double y = RelativeLuminance(b);
    // The lighter colour is the numerator, so argument order does not matter: black and white give
    // 1.05 / 0.05 = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

}  // namespace velmarq::app

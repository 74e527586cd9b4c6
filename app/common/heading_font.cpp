#include "app/common/heading_font.h"

#include <QStringList>

namespace velmarq::app {

QFont HeadingFont() {
    // Arial where it exists; a metric twin otherwise.
    QFont font(QStringLiteral("Arial"));
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(18);
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    return font;
}

}  // namespace velmarq::app

/*
 * The text becomes UTF-8 first, so the folding works on bytes.
 */
#include "ui/controls/folded_text.h"

namespace velmarq::ui {

std::string FoldedUtf8(const QString& text) {
    return app::Folded(text.toStdString());
}

}  // namespace velmarq::ui

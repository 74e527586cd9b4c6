// Text compared the program's way (letters A to Z folded, see app/folded_compare.h), with the
// form a filter field's text takes.
#pragma once

#include <QString>

#include <string>

#include "app/common/folded_compare.h"

namespace velmarq::ui {

using app::CompareFolded;
using app::ContainsFolded;
using app::FoldAZ;

// The text folded, as UTF-8: the form ContainsFolded takes a needle in.
std::string FoldedUtf8(const QString& text);

}  // namespace velmarq::ui

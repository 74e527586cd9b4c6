// A decoded item as text, one "path: value" line per field that holds something, named as the
// records name them ("pMessage.pSubject.pszText: ..."). For tests, expected dumps and the
// measurement programs.
#pragma once

#include <string>

#include "pst/item/decoded_item.h"

namespace velmarq::pst {

// Text in double quotes with control characters, quotes and backslashes escaped; raw values as
// their size and up to 32 bytes in hex; embedded messages nested under their attachment.
std::string DumpDecodedItem(const DecodedItem& item);

}  // namespace velmarq::pst

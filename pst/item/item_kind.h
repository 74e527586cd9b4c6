// An item's kind from its message class (0x001A) or its folder's container class (0x3613).
// Comparisons ignore the case of A to Z only.
#pragma once

#include <string_view>

#include "pst/item/decoded_item.h"

namespace velmarq::pst {

// Known classes by the first row of the class table whose pattern begins the class. A class that
// matches none is mail when it begins with "IPM." or "REPORT." (or is "IPM" alone), else other.
// An associated message (a folder's hidden contents) is never mail: it becomes other.
ItemKind ClassifyMessageClass(std::string_view messageClass, bool associated);

// Folder kinds by their container class; anything unknown is other.
ItemKind ClassifyContainerClass(std::string_view containerClass);

// A meeting request, response or cancellation ("IPM.Schedule.Meeting.*"): an appointment to its
// writer, but a message to whoever receives it.
bool IsMeetingMessageClass(std::string_view messageClass);

// True when text begins with pattern, letters A to Z compared without case.
bool MatchPrefixNoCase(std::string_view text, std::string_view pattern);

}  // namespace velmarq::pst

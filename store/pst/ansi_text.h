// Text in an ANSI file is 8-bit: Unicode text properties are stored as PT_STRING8 (and
// PT_MV_STRING8) in the store's code page, characters it lacks as "?", as an ANSI store of the
// automation library keeps them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "store/model/mapi_message.h"

namespace velmarq::store {

inline constexpr std::uint32_t kAnsiStoreCodePage = 1252;

// The type an ANSI file stores for a property of type: the 8-bit form of a Unicode text type,
// else the type itself.
std::uint16_t ansiType(std::uint16_t type);

// Unicode text bytes (UTF-16LE, or a multi-valued list of them) of that type, as the 8-bit bytes
// of ansiType(type); other types' bytes as they are.
std::vector<std::uint8_t> ansiBytes(std::uint16_t type, const std::vector<std::uint8_t>& bytes);

// Whether the store's code page lacks a character of the UTF-8 text, so that an ANSI file keeps
// it as "?".
bool ansiReplaces(std::string_view utf8);
// Whether an ANSI file would replace a character of any text of the message: its properties,
// named properties, recipients, attachments and embedded messages.
bool ansiReplacesText(const MapiMessage& message);

}  // namespace velmarq::store

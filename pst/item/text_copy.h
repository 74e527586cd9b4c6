// Property text into UTF-8, decided by the cell's type: UTF-16LE cells are converted as UTF-16,
// 8-bit cells from the item's code page, and only cells of another (missing or damaged) type go
// through the byte test that tells UTF-16 from 8-bit text.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pst/ltp/property_row.h"
#include "pst/text/code_page.h"

namespace velmarq::pst {

struct TextContext {
    const CodePageConverter* converter = nullptr;  // null: the default code page's converter
    std::uint32_t codePage = kDefaultCodePage;     // of the item's 8-bit text
};

// The text up to its first NUL (a NUL unit for UTF-16); unpaired surrogates become U+FFFD and
// bytes invalid in the code page U+FFFD.
std::string CopyTextAsUtf8(std::span<const std::uint8_t> value, std::uint16_t type,
                           const TextContext& text);

// The code page of an item's 8-bit text, from its own row: PR_MESSAGE_CODEPAGE (0x3FFD), else
// PR_INTERNET_CPID (0x3FDE), else the converter's default.
TextContext ItemTextContext(const PropertyRow& row, const CodePageConverter* converter);

// The first 32 (or 16) bits of a value, little-endian; a shorter value is zero-extended.
std::uint32_t ZeroExtended32(std::span<const std::uint8_t> value);
std::uint16_t ZeroExtended16(std::span<const std::uint8_t> value);

}  // namespace velmarq::pst

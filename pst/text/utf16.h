// UTF-16LE text as the file stores it: narrowing (name-map names), conversion to UTF-8 (records
// hold UTF-8), and the test that tells UTF-16 text from 8-bit text by its bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velmarq::pst {

// Keeps the low byte of each 16-bit unit, up to the first unit whose low byte is 0; an odd last
// byte is not read.
std::string NarrowUtf16(std::span<const std::uint8_t> bytes);

// Every whole unit converted, U+0000 included; surrogate pairs combined, an unpaired surrogate
// becomes U+FFFD; an odd last byte is not read.
std::string utf16LeToUtf8(std::span<const std::uint8_t> bytes);

// Whether the bytes are taken for UTF-16LE text. The rule, in order:
//  1. an odd count, or fewer than 2 bytes: no;
//  2. a byte-order mark FF FE: yes; FE FF: no;
//  3. nothing but U+0000 units: no;
//  4. a unit U+FFFE or U+FFFF (never text): no;
//  5. a zero byte before the last non-zero byte: yes (8-bit text holds no NUL; UTF-16 of any
//     text with ASCII in it does);
//  6. a byte 0x01-0x1F other than TAB, LF, CR and ESC: yes (8-bit text does not hold them;
//     UTF-16 of Greek, Cyrillic, Hebrew, Arabic, Indic and Thai text does);
//  7. otherwise no.
// Text made only of characters whose both bytes are 0x20 or above (CJK or Hangul with no ASCII
// character) is therefore taken for 8-bit text: the rule never misreads 8-bit text as UTF-16.
bool looksLikeUtf16Le(std::span<const std::uint8_t> bytes);

}  // namespace velmarq::pst

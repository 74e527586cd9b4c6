// How an attachment's bytes are carried in a MIME part: its type and transfer encoding.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velmarq::store::eml {

enum class PartEncoding { Base64, SevenBit, EightBit };

struct PartForm {
    std::string mimeType;
    PartEncoding encoding = PartEncoding::Base64;
};

// Base64 for every type but message/*, which may only be written as its own lines (7bit, or
// 8bit where the subtype allows it): CRLF line ends, no NUL, no line over 998 octets, header
// fields where a reader expects them. A message/* attachment whose bytes are not such lines goes
// as application/octet-stream in base64, so that its bytes stay whole.
PartForm PartFormFor(const std::string& mimeType, std::span<const std::uint8_t> bytes);

// The form of bytes that are streamed from a file as the part is written and never looked at:
// base64, and an octet stream in place of a message/* type, which may not be base64.
PartForm PartFormForUnread(const std::string& mimeType);

}  // namespace velmarq::store::eml

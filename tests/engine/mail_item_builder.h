// Decoded mails for engine tests, built field by field: each setter names the property it stands
// for, so that a test reads like the item it describes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pst/item/decoded_item.h"

namespace velmarq::engine::test {

class MailItemBuilder {
  public:
    MailItemBuilder();

    MailItemBuilder& subject(std::string text);                           // 0x0037
    MailItemBuilder& conversationTopic(std::string text);                 // 0x0070
    MailItemBuilder& displayTo(std::string text);                         // 0x0E04
    MailItemBuilder& receivedByAddress(std::string text);                 // 0x0076
    MailItemBuilder& displayCc(std::string text);                         // 0x0E03
    MailItemBuilder& sentRepresentingName(std::string text);              // 0x0042
    MailItemBuilder& body(std::string text);                              // 0x1000
    MailItemBuilder& html(std::string bytes);                             // 0x1013
    MailItemBuilder& internetCodePage(std::int32_t page);                 // 0x3FDE
    MailItemBuilder& compressedRtf(std::vector<std::uint8_t> value);      // 0x1009
    MailItemBuilder& importance(std::int32_t value);                      // 0x0017
    MailItemBuilder& messageFlags(std::int32_t value);                    // 0x0E07
    MailItemBuilder& submitTime(std::uint64_t fileTime);                  // 0x0039
    MailItemBuilder& conversationIndex(std::vector<std::uint8_t> value);  // 0x0071
    // An attachment by value (0x3707, 0x3701).
    MailItemBuilder& attachment(std::optional<std::string> longName,
                                std::vector<std::uint8_t> content);
    // An attachment whose object is a message.
    MailItemBuilder& embeddedMessage(std::string subject);
    // The item without its message record (damage took it).
    MailItemBuilder& withoutMessageRecord();

    pst::DecodedItem build();

  private:
    pst::MessagePropertyRecord& m() { return *item_.pMessage; }
    pst::DecodedItem item_;
};

// The FILETIME of a UTC second since 1970 (negative before).
std::uint64_t FileTimeAt(std::int64_t unixSeconds);

}  // namespace velmarq::engine::test

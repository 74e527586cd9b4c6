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
    MailItemBuilder& messageClass(std::optional<std::string> text);  // 0x001A
    MailItemBuilder& kind(std::uint32_t kind);
    MailItemBuilder& sentRepresentingAddress(std::string text);   // 0x0065
    MailItemBuilder& sentRepresentingAddrType(std::string text);  // 0x0064
    MailItemBuilder& senderAddrType(std::string text);            // 0x0C1E
    MailItemBuilder& senderName(std::string text);                // 0x0C1A
    MailItemBuilder& displayBcc(std::string text);                // 0x0E02
    MailItemBuilder& deliveryTime(std::uint64_t fileTime);        // 0x0E06
    MailItemBuilder& flagStatus(std::int32_t value);              // 0x1090
    MailItemBuilder& iconIndex(std::int32_t value);               // 0x1080
    MailItemBuilder& reportTime(std::uint64_t fileTime);          // 0x0032
    MailItemBuilder& originalSubject(std::string text);           // 0x0049
    MailItemBuilder& originalDisplayTo(std::string text);         // 0x0074
    MailItemBuilder& transportHeaders(std::string text);          // 0x007D
    // A recipient row (0x3001, 0x3003, 0x3002, 0x0C15); a missing text is not stored.
    MailItemBuilder& recipient(std::optional<std::string> name, std::optional<std::string> address,
                               std::optional<std::string> addressType, std::int32_t type);
    // Any attachment row, as the decoder would give it.
    MailItemBuilder& attachmentRecord(pst::AttachmentRecord record);
    // An attachment whose object is this decoded message.
    MailItemBuilder& embeddedItem(pst::DecodedItem item);
    // An attachment whose object is a message the decoder could not decode.
    MailItemBuilder& embeddedNotDecoded();
    // The item without its message record (damage took it).
    MailItemBuilder& withoutMessageRecord();

    pst::DecodedItem build();

  private:
    pst::MessagePropertyRecord& m() { return *item_.pMessage; }
    pst::DecodedItem item_;
};

// An attachment by value with its names and bytes.
pst::AttachmentRecord AttachmentWith(std::optional<std::string> longName,
                                     std::optional<std::string> shortName,
                                     std::vector<std::uint8_t> content);

// The FILETIME of a UTC second since 1970 (negative before).
std::uint64_t FileTimeAt(std::int64_t unixSeconds);

}  // namespace velmarq::engine::test

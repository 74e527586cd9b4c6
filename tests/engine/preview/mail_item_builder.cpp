/*
 * Fills a decoded item in memory, piece by piece, through setters that return the builder so that
 * calls can be chained. Message properties go into the record behind m(), while the kind, class,
 * recipients and attachments sit on the item itself. Setting a property again replaces it;
 * recipients and attachments are appended in call order. The message record exists from
 * construction until withoutMessageRecord() or build(), and no message property may be set after
 * either of them. build() hands the item over, so a builder serves for one item.
 */
#include "tests/engine/preview/mail_item_builder.h"

namespace velmarq::engine::test {
namespace {

// Copies the bytes unchanged. The overload below is chosen for a number and stores it as eight
// bytes.
pst::RawValue rawOf(const std::vector<std::uint8_t>& bytes) {
    return pst::RawValue(bytes);
}

pst::RawValue rawOf(std::uint64_t value) {
    std::vector<std::uint8_t> bytes(8);
    // Lowest byte first: 0x0102 becomes 02 01 followed by six zero bytes.
    for (std::size_t i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return pst::RawValue(bytes);
}

}  // namespace

MailItemBuilder::MailItemBuilder() {
    item_.nItemKind = pst::ITEM_KIND_MAIL;
    item_.pszMessageClass = "IPM.Note";
    // Must exist before any property setter runs, because m() dereferences it without a check.
    item_.pMessage = std::make_unique<pst::MessagePropertyRecord>();
}

MailItemBuilder& MailItemBuilder::subject(std::string text) {
    // The subject has a record of its own, which stays null until this call. A test that never
    // calls it describes a mail without a subject, not one with an empty subject.
    m().pSubject = std::make_unique<pst::SubjectRecord>();
    m().pSubject->pszText = std::move(text);
    return *this;
}

// Independent of subject(): neither call fills in the other, so a test can describe a mail that
// has only a topic.
MailItemBuilder& MailItemBuilder::conversationTopic(std::string text) {
    m().pszConversationTopic = std::move(text);
    return *this;
}

MailItemBuilder& MailItemBuilder::displayTo(std::string text) {
    m().pszDisplayTo = std::move(text);
    return *this;
}

MailItemBuilder& MailItemBuilder::receivedByAddress(std::string text) {
    m().pszReceivedByEmailAddress = std::move(text);
    return *this;
}

MailItemBuilder& MailItemBuilder::displayCc(std::string text) {
    m().pszDisplayCc = std::move(text);
    return *this;
}

MailItemBuilder& MailItemBuilder::sentRepresentingName(std::string text) {
    m().pszSentRepresentingName = std::move(text);
    return *this;
}

MailItemBuilder& MailItemBuilder::body(std::string text) {
    // The length is taken before the text is moved away, since a moved-from string no longer has a
    // dependable size. It counts the bytes of the string, so a character of two UTF-8 bytes adds
    // two.
    m().cchBody = static_cast<std::int32_t>(text.size());
    m().pszBody = std::move(text);
    return *this;
}

// The bytes are stored as given, with no conversion. They must already be in the encoding that the
// test wants the mail to have.
MailItemBuilder& MailItemBuilder::html(std::string bytes) {
    m().pszHtml = rawOf(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return *this;
}

// Sets only the number; the HTML and body texts are not re-encoded to match it.
MailItemBuilder& MailItemBuilder::internetCodePage(std::int32_t page) {
    m().nInternetCodepage = page;
    return *this;
}

// Expects the value in its stored, compressed form, as nothing is compressed here. The recorded
// size is that of the whole vector.
MailItemBuilder& MailItemBuilder::compressedRtf(std::vector<std::uint8_t> value) {
    m().cbRtfCompressed = static_cast<std::uint32_t>(value.size());
    m().pbRtfCompressed = rawOf(value);
    return *this;
}

MailItemBuilder& MailItemBuilder::importance(std::int32_t value) {
    m().nImportance = value;
    return *this;
}

MailItemBuilder& MailItemBuilder::messageFlags(std::int32_t value) {
    m().nMessageFlags = value;
    return *this;
}

// Takes FILETIME ticks, not Unix seconds; FileTimeAt converts. The delivery and report times work
// the same way.
MailItemBuilder& MailItemBuilder::submitTime(std::uint64_t fileTime) {
    m().pftClientSubmitTime = rawOf(fileTime);
    return *this;
}

MailItemBuilder& MailItemBuilder::conversationIndex(std::vector<std::uint8_t> value) {
    m().pbConversationIndex = rawOf(value);
    return *this;
}

MailItemBuilder& MailItemBuilder::attachment(std::optional<std::string> longName,
                                             std::vector<std::uint8_t> content) {
    // Only the long name is given; a test that needs a short name too can pass the result of
    // AttachmentWith to attachmentRecord().
    item_.pAttachments.push_back(
        AttachmentWith(std::move(longName), std::nullopt, std::move(content)));
    return *this;
}

MailItemBuilder& MailItemBuilder::embeddedMessage(std::string subject) {
    pst::AttachmentRecord a;
    a.bEmbedded = true;
    a.pEmbeddedMessage =
        std::make_unique<pst::DecodedItem>(MailItemBuilder().subject(subject).build());
    item_.pAttachments.push_back(std::move(a));
    return *this;
}

MailItemBuilder& MailItemBuilder::messageClass(std::optional<std::string> text) {
    // Passing nullopt takes away the class set by the constructor; the kind stays as it was.
    item_.pszMessageClass = std::move(text);
    return *this;
}

MailItemBuilder& MailItemBuilder::kind(std::uint32_t kind) {
    // Changes the number alone: the class and the message record stay, and no record for the new
    // kind is created.
    item_.nItemKind = kind;
    return *this;
}

MailItemBuilder& MailItemBuilder::sentRepresentingAddress(std::string text) {
    m().pszSentRepresentingEmailAddress = std::move(text);
    return *this;
}

MailItemBuilder& MailItemBuilder::sentRepresentingAddrType(std::string text) {
    m().pszSentRepresentingAddrType = std::move(text);
    return *this;
}

MailItemBuilder& MailItemBuilder::senderName(std::string text) {
    m().pszSenderName = std::move(text);
    return *this;
}

MailItemBuilder& MailItemBuilder::senderAddrType(std::string text) {
    m().pszSenderAddrType = std::move(text);
    return *this;
}

MailItemBuilder& MailItemBuilder::displayBcc(std::string text) {
    m().pszDisplayBcc = std::move(text);
    return *this;
}

MailItemBuilder& MailItemBuilder::deliveryTime(std::uint64_t fileTime) {
    m().pftMessageDeliveryTime = rawOf(fileTime);
    return *this;
}

MailItemBuilder& MailItemBuilder::flagStatus(std::int32_t value) {
    m().nFlagStatus = value;
    return *this;
}

MailItemBuilder& MailItemBuilder::iconIndex(std::int32_t value) {
    m().nIconIndex = value;
    return *this;
}

MailItemBuilder& MailItemBuilder::reportTime(std::uint64_t fileTime) {
    m().pftReportTime = rawOf(fileTime);
    return *this;
}

MailItemBuilder& MailItemBuilder::originalSubject(std::string text) {
    m().pszOriginalSubject = std::move(text);
    return *this;
}

MailItemBuilder& MailItemBuilder::originalDisplayTo(std::string text) {
    m().pszOriginalDisplayTo = std::move(text);
    return *this;
}

MailItemBuilder& MailItemBuilder::transportHeaders(std::string text) {
    m().pszTransportMessageHeaders = std::move(text);
    return *this;
}

// Adds a row and leaves the displayTo, displayCc and displayBcc texts alone, so a test can make
// the rows and those texts disagree.
MailItemBuilder& MailItemBuilder::recipient(std::optional<std::string> name,
                                            std::optional<std::string> address,
                                            std::optional<std::string> addressType,
                                            std::int32_t type) {
    pst::RecipientRecord row;
    row.pszDisplayName = std::move(name);
    row.pszEmailAddress = std::move(address);
    row.pszAddressType = std::move(addressType);
    row.nRecipientType = type;
    item_.pRecipients.push_back(std::move(row));
    return *this;
}

// Stored without any check, so a test can describe rows whose sizes, names and data do not agree.
MailItemBuilder& MailItemBuilder::attachmentRecord(pst::AttachmentRecord record) {
    item_.pAttachments.push_back(std::move(record));
    return *this;
}

MailItemBuilder& MailItemBuilder::embeddedItem(pst::DecodedItem item) {
    pst::AttachmentRecord a;
    a.bEmbedded = true;
    // The item is moved into memory owned by the attachment. It may have embedded items itself,
    // which allows nesting of several levels.
    a.pEmbeddedMessage = std::make_unique<pst::DecodedItem>(std::move(item));
    item_.pAttachments.push_back(std::move(a));
    return *this;
}

MailItemBuilder& MailItemBuilder::embeddedNotDecoded() {
    pst::AttachmentRecord a;
    // The flag is set but the message pointer stays null, so code that reads the item must not
    // take the flag as proof of a message.
    a.bEmbedded = true;
    item_.pAttachments.push_back(std::move(a));
    return *this;
}

MailItemBuilder& MailItemBuilder::withoutMessageRecord() {
    // Call it after the message property setters, as m() would dereference null from here on.
    // Kind, class, recipients and attachments can still be set.
    item_.pMessage.reset();
    return *this;
}

pst::DecodedItem MailItemBuilder::build() {
    // Moves the item out, since its records are held by unique_ptr. The builder must not be used
    // again afterwards.
    return std::move(item_);
}

pst::AttachmentRecord AttachmentWith(std::optional<std::string> longName,
                                     std::optional<std::string> shortName,
                                     std::vector<std::uint8_t> content) {
    pst::AttachmentRecord a;
    a.pszLongFilename = std::move(longName);
    a.pszFilename = std::move(shortName);
    // Both sizes come from the content, so three bytes give 3 in each. A test that needs them to
    // differ changes the returned record.
    a.cbData = static_cast<std::uint32_t>(content.size());
    a.nAttachSize = a.cbData;
    a.pbData = rawOf(content);
    return a;
}

std::uint64_t FileTimeAt(std::int64_t unixSeconds) {
    constexpr std::int64_t kEpochSeconds = 11'644'473'600;
    // A FILETIME counts 100-nanosecond steps from 1601, which is 11,644,473,600 seconds before
    // 1970. Second 0 therefore gives 116,444,736,000,000,000. The offset is added while the value
    // is still signed, so times before 1970 work; a second earlier than 1601 would wrap to a huge
    // number.
    return static_cast<std::uint64_t>(unixSeconds + kEpochSeconds) * 10'000'000ull;
}

}  // namespace velmarq::engine::test

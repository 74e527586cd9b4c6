/*
 * Builds decoded items in memory for the preview tests, without a file or a decoder. Setters fill
 * one item held by the builder, creating each record the first time it is touched, so a record
 * nobody asked for stays null and a test can show what a preview does without it. Times and
 * doubles are turned into the eight stored bytes the previews read.
 */
#include "tests/engine/preview/calendar_items.h"

#include <bit>

namespace velmarq::engine::test {
namespace {

// Shifting fixes the byte order whatever the host uses: 0x0102 gives 02 01 and six zero bytes.
pst::RawValue littleEndian(std::uint64_t bits) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return pst::RawValue(bytes);
}

// Later calls return the same record, so values set earlier survive.
template <class R>
R& made(std::unique_ptr<R>& record) {
    if (!record)
        record = std::make_unique<R>();
    return *record;
}

}  // namespace

pst::RawValue StoredFileTime(std::uint64_t fileTime) {
    return littleEndian(fileTime);
}

// The bits are kept, not the number converted: 0.5 becomes six zero bytes, then E0 3F.
pst::RawValue StoredDouble(double value) {
    return littleEndian(std::bit_cast<std::uint64_t>(value));
}

ItemBuilder::ItemBuilder(std::uint32_t kind) {
    item_.nItemKind = kind;
}

pst::MessagePropertyRecord& ItemBuilder::message() {
    return made(item_.pMessage);
}

ItemBuilder& ItemBuilder::subject(std::string text) {
    message().pSubject = std::make_unique<pst::SubjectRecord>();
    message().pSubject->pszText = std::move(text);
    return *this;
}

ItemBuilder& ItemBuilder::body(std::string text) {
    // The size is taken before the text is moved away.
    message().cchBody = static_cast<std::int32_t>(text.size());
    message().pszBody = std::move(text);
    return *this;
}

ItemBuilder& ItemBuilder::rtf(const std::vector<std::uint8_t>& compressed) {
    message().pbRtfCompressed = pst::RawValue(compressed);
    message().cbRtfCompressed = static_cast<std::uint32_t>(compressed.size());
    return *this;
}

ItemBuilder& ItemBuilder::attachment(std::optional<std::string> longName,
                                     std::vector<std::uint8_t> data) {
    pst::AttachmentRecord a;
    a.pszLongFilename = std::move(longName);
    a.cbData = static_cast<std::uint32_t>(data.size());
    a.nAttachSize = a.cbData;
    a.pbData = pst::RawValue(data);
    item_.pAttachments.push_back(std::move(a));
    return *this;
}

pst::AppointmentRecord& ItemBuilder::appointment() {
    return made(item_.pAppointment);
}
pst::JournalRecord& ItemBuilder::journal() {
    return made(item_.pJournal);
}
pst::TaskRecord& ItemBuilder::task() {
    return made(item_.pTask);
}
pst::ContactRecord& ItemBuilder::contact() {
    return made(item_.pContact);
}

}  // namespace velmarq::engine::test

namespace velmarq::engine::test {

// The converted time is used without a check, so pass only a FILETIME that gives a time; zero does
// not.
std::string TimeLine(std::string_view label, std::uint64_t fileTime) {
    return " " + std::string(label) + " : " + TimeText(*ItemTimeFromFileTime(fileTime)) + "\r\n";
}

}  // namespace velmarq::engine::test

#include "tests/app/shell/rtf_mail_pst.h"

#include <algorithm>

#include "pst/ltp/context_writer.h"
#include "pst/ltp/property_types.h"
#include "store/model/rtf_wrap.h"
#include "tests/support/ltp_fixtures.h"
#include "tests/support/pst_builder.h"

namespace velmarq::testing {
namespace {

using pst::PropertyToWrite;

PropertyToWrite Text(std::uint16_t id, const char* s) {
    return {id, pst::PT_UNICODE, {test::utf16(s), 0, std::nullopt}};
}
PropertyToWrite Number(std::uint16_t id, std::uint32_t v) {
    return {id, pst::PT_LONG, {test::le32(v), 0, std::nullopt}};
}
PropertyToWrite Binary(std::uint16_t id, std::vector<std::uint8_t> bytes) {
    return {id, pst::PT_BINARY, {std::move(bytes), 0, std::nullopt}};
}

std::uint64_t AddContext(test::PstBuilder& b, std::vector<PropertyToWrite> props) {
    std::sort(props.begin(), props.end(), [](auto& x, auto& y) { return x.id < y.id; });
    return test::addHeap(b, pst::encodePropertyContext(pst::Layout::unicode(), props).pages);
}

std::uint64_t AddFolder(test::PstBuilder& b, const char* name, std::uint32_t count) {
    return AddContext(b, {Text(0x3001, name), Number(0x3602, count), Number(0x3603, 0)});
}

}  // namespace

std::string RtfMailDocument() {
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0"
           "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fswiss\\fcharset204 Arial Cyr;}}"
           "\\pard\\plain\\f0\\fs20 Dear team,\\par "
           "The figures are {\\b final}, {\\i nearly} all {\\ul checked}.\\par "
           "{\\f1 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2, \\'ec\\'e8\\'f0!}\\par "
           "\\trowd\\cellx2000\\cellx4000 Region\\cell Total\\cell\\row "
           "\\trowd\\cellx2000\\cellx4000 North\\cell 1 250\\cell\\row "
           "\\pard Regards\\par }";
}

std::vector<std::uint8_t> RtfMailPst() {
    test::PstBuilder b(pst::Layout::unicode(), pst::NDB_CRYPT_NONE);
    b.addNode({0x21, AddContext(b, {Text(0x3001, "Store")}), 0, 0});
    b.addNode({0x122, AddFolder(b, "", 0), 0, 0x122});
    b.addNode({0x8022, AddFolder(b, "Top of Personal Folders", 0), 0, 0x122});
    b.addNode({0x8042, AddFolder(b, "Inbox", 2), 0, 0x8022});
    const std::string rtf = RtfMailDocument();
    const auto wrapped = store::wrapUncompressedRtf(rtf);
    b.addNode(
        {0x200024,
         AddContext(b, {Text(0x001A, "IPM.Note"), Text(0x0037, kRtfMailSubject),
                        Text(0x0042, "Anna Berg"), Text(0x0C1A, "Anna Berg"), Text(0x0E04, "Team"),
                        Binary(0x1009, {wrapped.begin(), wrapped.end()})}),
         0, 0x8042});
    b.addNode({0x200044,
               AddContext(b, {Text(0x001A, "IPM.Note"), Text(0x0037, kPlainMailSubject),
                              Text(0x0042, "Carl Dahl"), Text(0x0C1A, "Carl Dahl"),
                              Text(0x0E04, "Eva Fors"), Text(0x0E03, "Gustav Holm; Ida Jung"),
                              Text(0x1000,
                                   "Hello Eva,\r\n\r\nthe plain text stays plain: "
                                   "<b>not bold</b>.\r\n\r\nCarl")}),
               0, 0x8042});
    return b.build();
}

}  // namespace velmarq::testing

/*
 * Builds a complete PST in memory, with a store, three nested folders and two mails in the
 * innermost one. For each node the properties are written first, and the number that gives is put
 * into the node together with the node's own id and its parent's id. The RTF text comes from a
 * function of its own, so a test can compare what it reads back with exactly what was stored.
 */
#include "tests/app/shell/rtf_mail_pst.h"

#include <utility>

#include "store/model/rtf_wrap.h"
#include "tests/support/ltp_fixtures.h"
#include "tests/support/pst_builder.h"

namespace velmarq::testing {
namespace {

constexpr auto Text = &test::textProperty;
constexpr auto Binary = &test::binaryProperty;

std::uint64_t AddContext(test::PstBuilder& b, std::vector<pst::PropertyToWrite> props) {
    return test::addPropertyContext(b, pst::Layout::unicode(), std::move(props));
}

std::uint64_t AddFolder(test::PstBuilder& b, const char* name, std::uint32_t count) {
    return test::addFolderContext(b, pst::Layout::unicode(), name, count);
}

}  // namespace

std::string RtfMailDocument() {
    // The document's code page is 1252, but font f1 has the Cyrillic charset 204. The escaped
    // bytes in the f1 group must be read by the font's charset; by the document's code page they
    // would come out as accented Latin letters. A space right after a control word only ends that
    // word and is not part of the text.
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
    // The root folder names itself as its parent, which ends the chain of parents. The others lead
    // up to it: 0x8042 to 0x8022 to 0x122.
    b.addNode({0x122, AddFolder(b, "", 0), 0, 0x122});
    b.addNode({0x8022, AddFolder(b, "Top of Personal Folders", 0), 0, 0x122});
    // The count of 2 must match the two mails added below under 0x8042.
    b.addNode({0x8042, AddFolder(b, "Inbox", 2), 0, 0x8022});
    const std::string rtf = RtfMailDocument();
    const auto wrapped = store::wrapUncompressedRtf(rtf);
    // This mail has no plain body, property 0x1000, so a reader must take its text from the RTF in
    // 0x1009.
    b.addNode(
        {0x200024,
         AddContext(b, {Text(0x001A, "IPM.Note"), Text(0x0037, kRtfMailSubject),
                        Text(0x0042, "Anna Berg"), Text(0x0C1A, "Anna Berg"), Text(0x0E04, "Team"),
                        Binary(0x1009, {wrapped.begin(), wrapped.end()})}),
         0, 0x8042});
    // The body contains "<b>" as ordinary characters, so a viewer that treated plain text as
    // markup would lose them.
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

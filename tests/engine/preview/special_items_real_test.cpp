// The contact and distribution-list previews on real files, through the normal scan and the real
// tree load, checked against what pffexport exports for the same items.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <span>
#include <sstream>

#include "engine/recovery_engine.h"
#include "pst/scan/normal_scan.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/preview/pffexport_fields.h"
#include "tests/support/fixtures.h"
#include "tests/support/pffexport.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

// Returns void because ASSERT_EQ needs that. A fatal failure leaves only this function, so the
// tests wrap readBoth in ASSERT_NO_FATAL_FAILURE to stop as well. The index is local: after the
// call only what the sink recorded remains.
void loadNormalScan(const std::string& name, RecordingSink& sink) {
    const std::string path = velmarq::test::fixturePath(name).string();
    pst::PstScanIndex index(pst::Layout::unicode());
    platform::StopToken stop;
    ASSERT_EQ(pst::BuildScanIndex(path, index, stop, nullptr).outcome, platform::ScanOutcome::Ok);
    JobControl control;
    CRecoveryEngine().LoadRecoveredTree(sink, index, {path, nullptr}, control);
}

// Checks the variant's type as well as the kind, since std::get throws on a row that holds other
// fields. Rows keep the order in which the sink received them.
std::vector<ContactsDetailsData> rowsOfKind(const RecordingSink& sink, std::uint32_t kind) {
    std::vector<ContactsDetailsData> rows;
    for (const SpecialItemRowRecord& row : sink.specialRows)
        if (row.kind == kind && std::holds_alternative<ContactsDetailsData>(row.fields))
            rows.push_back(std::get<ContactsDetailsData>(row.fields));
    return rows;
}

// The text files of that name pffexport wrote for items, leaving out those of attachments.
std::vector<fs::path> exportedItems(const fs::path& root, const std::string& file) {
    std::vector<fs::path> found;
    // The directory iterator throws on a missing root; an empty result lets readBoth fail on its
    // count of files instead.
    if (!fs::exists(root))
        return found;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.path().filename() == file &&
            e.path().string().find("/Attachments/") == std::string::npos)
            found.push_back(e.path());
    return found;
}

// A fixture read both ways: our contact-view rows of one kind after the normal scan and tree
// load, and pffexport's export of the file's one item with the given text file.
struct BothReads {
    // The sink keeps what the load sent. The export is written below dir, and theirFile points
    // into it, so the directory has to stay with the path for a test that reads more of the export
    // later.
    RecordingSink sink;
    velmarq::test::TempDir dir;
    std::vector<ContactsDetailsData> ours;
    fs::path theirFile;
    std::map<std::string, std::string> theirs;
};

// Fills out in place, as the fatal assertions rule out a return value. With dumpValues the
// distribution-list test can also read the ItemValues.txt beside the item file.
void readBoth(const std::string& name, std::uint32_t kind, const std::string& file, bool dumpValues,
              BothReads& out) {
    loadNormalScan(name, out.sink);
    out.ours = rowsOfKind(out.sink, kind);
    const auto exported = velmarq::test::runPffexport(
        velmarq::test::fixturePath(name), out.dir.path() / "pff", {.dumpValues = dumpValues});
    ASSERT_TRUE(exported.succeeded);
    const auto files = exportedItems(exported.root, file);
    // Exactly one match is required: with several, directory order, which is unspecified, would
    // decide which item is compared with ours.
    ASSERT_EQ(files.size(), 1u);
    out.theirFile = files[0];
    out.theirs = ReadExportedFields(files[0]);
}

// pffexport's names of contact values, and the label of our line for the same value.
const std::vector<std::pair<std::string, std::string>> kContactLabels = {
    {"File under", "Fullname"},          {"Email address 1", "Address1"},
    {"Company name", "Company Name"},    {"Business phone number 1", "Business Phone"},
    {"Home phone number", "Home Phone"}, {"Mobile phone number", "Mobile Phone"},
    {"Job title", "Job Title"},          {"Initials", "Initials"},
    {"Department name", "Department"},   {"Postal address", "Postal Address"},
    {"Country", "Business Country"},     {"Locality", "Business Address City"},
};

// The parameter is the fixture's path; each fixture must hold exactly one contact on both sides.
class ContactReal : public ::testing::TestWithParam<std::string> {};

TEST_P(ContactReal, PreviewShowsWhatPffexportExports) {
    BothReads both;
    ASSERT_NO_FATAL_FAILURE(
        readBoth(GetParam(), pst::ITEM_KIND_CONTACT, "Contact.txt", false, both));
    ASSERT_EQ(both.ours.size(), 1u);
    const ContactsDetailsData& ours = both.ours[0];
    const auto& theirs = both.theirs;
    EXPECT_EQ(ours.bIsDistList, 0);
    ASSERT_TRUE(theirs.contains("Given name"));
    EXPECT_EQ(ours.strName, theirs.at("Given name"));
    ASSERT_TRUE(theirs.contains("File under"));
    // Pins the line to the very start of the text, with its leading space and closing CRLF. The
    // same value in strDetails[0] has neither.
    EXPECT_TRUE(ours.strSecondLine.starts_with(" Fullname : " + theirs.at("File under") + "\r\n"))
        << ours.strSecondLine;
    EXPECT_EQ(ours.strDetails[0], "Fullname : " + theirs.at("File under"));
    ASSERT_TRUE(theirs.contains("Subject"));
    EXPECT_TRUE(ours.strSecondLine.ends_with(" Subject : " + theirs.at("Subject") + "\r\n"))
        << ours.strSecondLine;

    // Counts the values really compared. Without it, an export whose names matched none of the
    // table would pass on the else branch alone.
    std::size_t compared = 0;
    for (const auto& [theirKey, label] : kContactLabels) {
        const auto it = theirs.find(theirKey);
        // The space in front and the " : " behind keep the search on a whole label and not on a
        // part of a longer word.
        const std::string prefix = " " + label + " : ";
        // An exported name with an empty value is treated like a missing one. Searching for the
        // value together with its CRLF means that a longer value of ours, such as "Paris 2" for
        // "Paris", does not match.
        if (it != theirs.end() && !it->second.empty()) {
            ++compared;
            EXPECT_NE(ours.strSecondLine.find(prefix + it->second + "\r\n"), std::string::npos)
                << theirKey << " = " << it->second << "\n"
                << ours.strSecondLine;
        } else {
            // No value there: at most a line with an empty value here.
            const std::size_t at = ours.strSecondLine.find(prefix);
            // A label that is absent passes at once. When it is found, the two characters right
            // after the prefix must be CRLF: " Initials : \r\n" passes, " Initials : AB\r\n"
            // fails. The position is at most the end of the text, so compare does not throw.
            EXPECT_TRUE(at == std::string::npos ||
                        ours.strSecondLine.compare(at + prefix.size(), 2, "\r\n") == 0)
                << theirKey << "\n"
                << ours.strSecondLine;
        }
    }
    EXPECT_GE(compared, 5u);
}

INSTANTIATE_TEST_SUITE_P(Files, ContactReal,
                         ::testing::Values("unicode/aspose-source-all-kinds.pst",
                                           "unicode/iped-test_sample.pst"));

// Puts a zero byte after each character, which is UTF-16LE for ASCII only: "Ann" becomes 41 00 6E
// 00 6E 00. A character outside ASCII would give wrong bytes.
std::vector<std::uint8_t> utf16le(const std::string& ascii) {
    std::vector<std::uint8_t> out;
    for (char c : ascii) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

// Takes the raw member entries from the export's value dump and cuts them apart by their offsets.
// It then parses our preview text back into members and looks for each shown string in the bytes
// of the entry at the same position.
TEST(DistListReal, MembersAreThoseOfTheStoredEntries) {
    BothReads both;
    ASSERT_NO_FATAL_FAILURE(readBoth("unicode/java-libpst-dist-list.pst", pst::ITEM_KIND_DIST_LIST,
                                     "DistributionList.txt", true, both));
    ASSERT_EQ(both.ours.size(), 1u);
    const ContactsDetailsData& ours = both.ours[0];
    const auto& theirs = both.theirs;
    // The one-off member entries (0x8054), stored as a multi-valued binary: a count, one offset
    // per entry, then the entries.
    const auto value = velmarq::test::PffexportDumpedValue(
        both.theirFile.parent_path() / "ItemValues.txt", "Maps to entry type:", "0x00008054");
    // Reads four bytes, lowest first: 02 00 00 00 gives 2. Widening before the shift keeps a high
    // top byte out of signed arithmetic, and at() throws past the end.
    const auto u32At = [&value](std::size_t at) {
        return std::uint32_t{value.at(at)} | std::uint32_t{value.at(at + 1)} << 8 |
               std::uint32_t{value.at(at + 2)} << 16 | std::uint32_t{value.at(at + 3)} << 24;
    };
    ASSERT_GE(value.size(), 4u);
    const std::uint32_t count = u32At(0);
    // The whole offset table must fit before it is read: two entries need 4 + 4 * 2 = 12 bytes.
    // The upper limit on count also keeps that sum from overflowing.
    ASSERT_TRUE(count > 0 && count < 16 && value.size() >= 4 + 4 * count);
    std::vector<std::span<const std::uint8_t>> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t begin = u32At(4 + 4 * i);
        // An entry ends where the next begins, and the last one ends with the value. For i = 0 of
        // two entries, begin is read at byte 4 and end at byte 8; for i = 1, begin is read at byte
        // 8 and end is value.size().
        const std::size_t end = i + 1 < count ? u32At(8 + 4 * i) : value.size();
        // Offsets that run backwards or past the value would make subspan undefined, so they stop
        // the test here.
        ASSERT_TRUE(begin <= end && end <= value.size());
        entries.push_back(std::span(value).subspan(begin, end - begin));
    }

    EXPECT_EQ(ours.bIsDistList, 1);
    ASSERT_TRUE(theirs.contains("Name"));
    EXPECT_EQ(ours.strName, theirs.at("Name"));
    // The heading closes with an empty line; cutting off exactly this length leaves only member
    // lines, which the loop below relies on.
    const std::string heading = " Distribution List Name : " + theirs.at("Name") + "\r\n\r\n";
    ASSERT_TRUE(ours.strSecondLine.starts_with(heading)) << ours.strSecondLine;

    // Our member blocks, one per entry in entry order: each string shown is one of its entry.
    std::istringstream text(ours.strSecondLine.substr(heading.size()));
    std::vector<std::pair<std::string, std::string>> members;  // name, address
    for (std::string line; std::getline(text, line);) {
        // getline removes the "\n" only, so the "\r" must still be there and is taken off before
        // the value is compared.
        ASSERT_TRUE(line.ends_with("\r")) << line;
        line.pop_back();
        const std::size_t colon = line.find(" : ");
        ASSERT_NE(colon, std::string::npos) << line;
        const std::string label = line.substr(0, colon), shown = line.substr(colon + 3);
        // The two leading spaces belong to the label. A name line opens a new member, and the
        // lines up to the next name belong to it. Lines with other labels are not stored but still
        // go through the entry search below.
        if (label == "  Name")
            members.push_back({shown, ""});
        else if (label == "  Email Address")
            members.back().second = shown;
        ASSERT_FALSE(members.empty()) << line;
        ASSERT_LE(members.size(), entries.size());
        const auto stored = utf16le(shown);
        const auto entry = entries[members.size() - 1];
        // The index of the newest member selects the entry, so a string that belongs to another
        // member's entry fails unless this entry holds it too.
        EXPECT_NE(std::search(entry.begin(), entry.end(), stored.begin(), stored.end()),
                  entry.end())
            << line;
    }
    EXPECT_EQ(members.size(), count);
    // Rebuilds the expected details: members with an address take the slots in order as "name :
    // address", those without one take no slot, and members past the seventh are dropped. Unused
    // slots stay empty and are compared as well.
    std::array<std::string, 7> slots;
    std::size_t filled = 0;
    for (const auto& [memberName, address] : members)
        if (!address.empty() && filled < slots.size())
            slots[filled++] = memberName + " : " + address;
    EXPECT_EQ(ours.strDetails, slots);
}

}  // namespace
}  // namespace velmarq::engine::test

// The save of the sample files, value by value: each file through both scans, saved whole into a
// new PST, then the values every kind keeps (the sender's and the other mailboxes, the internet
// ids and headers, the conversation, the report values, the times, importance, sensitivity and
// priority) read back by our reader equal the source's for every item that has them; and
// pffexport exports the body of every saved item whose body it exports from the source.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "engine/write/stored_values.h"
#include "pst/item/field_rules.h"
#include "pst/item/item_dump.h"
#include "tests/engine/preview/pffexport_fields.h"
#include "tests/engine/save/built_items_saved.h"
#include "tests/engine/save/sample_scans.h"
#include "tests/engine/save/store_items.h"
#include "tests/support/fixtures.h"
#include "tests/support/pffexport.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;
using Key = std::pair<std::uint32_t, std::string>;  // kind and subject

// The dump path of each value the writers keep for every kind, from the table they write.
const std::vector<std::string>& keptPaths() {
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> out;
        for (const std::uint16_t id : StoredValueIds()) {
            for (const auto& rule : pst::kMessageRules)
                if (rule.tag == id && !(rule.flags & pst::kNamedRuleOnly))
                    out.push_back(std::string("pMessage.") + rule.name);
            for (const auto& rule : pst::kItemRules)
                if (rule.tag == id && !(rule.flags & pst::kNamedRuleOnly))
                    out.push_back(rule.name);
        }
        return out;
    }();
    return paths;
}

// Values a kind's writer replaces with its own on purpose, by kind and path.
bool replacedByTheKind(std::uint32_t kind, const std::string& path) {
    // Flag states above "flagged" are damage, written as none.
    if (path == "pMessage.nFlagStatus")
        return kind == pst::ITEM_KIND_MAIL;
    // Tasks and contacts write importance above "high" as "high".
    if (path == "pMessage.nImportance")
        return kind == pst::ITEM_KIND_TASK || kind == pst::ITEM_KIND_CONTACT;
    // A private appointment is written with the sensitivity "private".
    if (path == "pMessage.nSensitivity")
        return kind == pst::ITEM_KIND_APPOINTMENT;
    return false;
}

std::map<std::string, std::string> dumpLines(const pst::DecodedItem& item) {
    std::map<std::string, std::string> lines;
    std::istringstream in(pst::DumpDecodedItem(item));
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(": ");
        if (colon != std::string::npos)
            lines.emplace(line.substr(0, colon), line.substr(colon + 2));
    }
    return lines;
}

// The items of a reading by kind and subject, in listing order.
std::map<Key, std::vector<const pst::DecodedItem*>> byKey(const SavedFileReading& reading) {
    std::map<Key, std::vector<const pst::DecodedItem*>> out;
    for (const ItemReadBack& back : reading.items)
        out[{back.kind, back.subject}].push_back(&back.item);
    return out;
}

// The values of the source item that the saved one must hold as they are; the number compared.
std::size_t expectKeptValues(const Key& key, const pst::DecodedItem& source,
                             const pst::DecodedItem& saved) {
    const auto want = dumpLines(source);
    const auto got = dumpLines(saved);
    std::size_t compared = 0;
    for (const std::string& path : keptPaths()) {
        const auto stored = want.find(path);
        if (stored == want.end() || replacedByTheKind(key.first, path))
            continue;
        ++compared;
        const auto back = got.find(path);
        EXPECT_EQ(back == got.end() ? "(none)" : back->second, stored->second)
            << "\"" << key.second << "\", " << path;
    }
    return compared;
}

// pffexport's items by their item file's name and subject, each with whether a body was exported;
// subjects held twice are left out.
std::map<Key, bool> exportedBodies(const fs::path& root) {
    static const std::vector<std::string> itemFiles = {
        "OutlookHeaders.txt", "Appointment.txt", "Contact.txt",         "Task.txt",
        "Note.txt",           "Activity.txt",    "DistributionList.txt"};
    std::map<Key, bool> out;
    std::set<Key> repeated;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_directory())
            continue;
        for (std::size_t f = 0; f < itemFiles.size(); ++f) {
            const fs::path file = entry.path() / itemFiles[f];
            if (!fs::exists(file))
                continue;
            const ExportedFields fields = ReadExportedFields(file);
            const auto subject = fields.find("Subject");
            const Key key{static_cast<std::uint32_t>(f),
                          subject == fields.end() ? "" : subject->second};
            const bool body = fs::exists(entry.path() / "Message.txt") ||
                              fs::exists(entry.path() / "Message.html") ||
                              fs::exists(entry.path() / "Message.rtf");
            if (!out.emplace(key, body).second)
                repeated.insert(key);
        }
    }
    for (const Key& key : repeated)
        out.erase(key);
    return out;
}

class SaveRealValues : public ::testing::TestWithParam<SampleScan> {};

INSTANTIATE_TEST_SUITE_P(Samples, SaveRealValues,
                         ::testing::ValuesIn(SampleScans({"ansi", "unicode"})), SampleScanName);

TEST_P(SaveRealValues, KeptValuesAndBodiesAreTheSourcesOnes) {
    const SampleScan& c = GetParam();
    const SampleSavedWhole sample(c);
    ASSERT_EQ(sample.source.scan(), platform::ScanOutcome::Ok);
    ASSERT_EQ(sample.result.outcome, SaveOutcome::Completed) << sample.result.reason;

    const SavedFileReading before =
        ReadSavedFile(sample.sourcePath, LayoutOfFixture(c.fixture), c.advance);
    const SavedFileReading after =
        ReadSavedFile(sample.result.pstPath, pst::Layout::unicode(), c.advance);
    ASSERT_TRUE(before.scanned && after.scanned);
    const auto saved = byKey(after);
    std::size_t compared = 0;
    // Items of one kind and subject pair in listing order when both files list as many.
    for (const auto& [key, items] : byKey(before)) {
        const auto twins = saved.find(key);
        if (twins == saved.end() || twins->second.size() != items.size())
            continue;  // the listing comparisons of the save's other tests find missing items
        for (std::size_t i = 0; i < items.size(); ++i)
            compared += expectKeptValues(key, *items[i], *twins->second[i]);
    }
    EXPECT_EQ(compared > 0, !before.items.empty());

    const auto sourceExport =
        velmarq::test::runPffexport(sample.sourcePath, sample.dir.path() / "source");
    const auto savedExport =
        velmarq::test::runPffexport(sample.result.pstPath, sample.dir.path() / "saved");
    ASSERT_TRUE(sourceExport.succeeded && savedExport.succeeded);
    const auto savedBodies = exportedBodies(savedExport.root);
    for (const auto& [key, body] : exportedBodies(sourceExport.root)) {
        if (!body)
            continue;
        const auto twin = savedBodies.find(key);
        if (twin != savedBodies.end()) {
            EXPECT_TRUE(twin->second) << "no body exported for \"" << key.second << "\"";
        }
    }
}

}  // namespace
}  // namespace velmarq::engine::test

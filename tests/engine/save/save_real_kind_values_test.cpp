// The sample files saved whole through both scans (the offline file of 4 KB pages through the
// "Advance Scan"), read by pffexport before and after: the
// importance, priority and sensitivity of every item, and the reminder and recurrence values of
// appointments, are the source's. Before, appointments of normal importance came back low and
// gained an urgent priority: the meeting set's month mask and meeting type, numbered 0x0017 and
// 0x0026 like those tags, were taken for them.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/engine/preview/pffexport_fields.h"
#include "tests/engine/save/sample_scans.h"
#include "tests/support/pffexport.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;
using Key = std::pair<std::string, std::string>;  // item file and subject

const std::vector<std::string>& itemFiles() {
    static const std::vector<std::string> files = {
        "OutlookHeaders.txt", "Appointment.txt", "Contact.txt",         "Task.txt",
        "Note.txt",           "Activity.txt",    "DistributionList.txt"};
    return files;
}

// The printed values compared, by the item file they are printed in ("" for every file).
const std::vector<std::pair<std::string, std::string>>& comparedFields() {
    static const std::vector<std::pair<std::string, std::string>> fields = {
        {"", "Importance"},
        {"", "Priority"},
        {"", "Sensitivity"},
        {"Appointment.txt", "Reminder time"},
        {"Appointment.txt", "Recurrence pattern"},
    };
    return fields;
}

// pffexport's items by item file and subject, in export order.
std::map<Key, std::vector<ExportedFields>> exportedItems(const fs::path& root) {
    std::map<Key, std::vector<ExportedFields>> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_directory())
            continue;
        for (const std::string& name : itemFiles()) {
            const fs::path file = entry.path() / name;
            if (!fs::exists(file))
                continue;
            ExportedFields fields = ReadExportedFields(file);
            const auto subject = fields.find("Subject");
            out[{name, subject == fields.end() ? "" : subject->second}].push_back(
                std::move(fields));
        }
    }
    return out;
}

// The values one field takes over items of one subject, sorted: items of a subject held more
// than once need not come out in the same order.
std::multiset<std::string> valuesOf(const std::vector<ExportedFields>& items,
                                    const std::string& name) {
    std::multiset<std::string> out;
    for (const ExportedFields& fields : items) {
        const auto value = fields.find(name);
        out.insert(value == fields.end() ? "(none)" : value->second);
    }
    return out;
}

std::string listed(const std::multiset<std::string>& values) {
    std::string out;
    for (const std::string& value : values)
        out += "[" + value + "] ";
    return out;
}

// The offline file of 4 KB pages by the "Advance Scan", which reads its items.
std::vector<SampleScan> cases() {
    std::vector<SampleScan> out = WithPffexportItems(SampleScans({"ansi", "unicode"}));
    out.push_back({"4k/pst-extractor-outlook-com.ost", true});
    return out;
}

class SaveRealKindValues : public ::testing::TestWithParam<SampleScan> {};

INSTANTIATE_TEST_SUITE_P(Samples, SaveRealKindValues, ::testing::ValuesIn(cases()), SampleScanName);

TEST_P(SaveRealKindValues, ImportancePriorityAndAppointmentValuesAreTheSourcesOnes) {
    const SampleScan& c = GetParam();
    const SampleSavedWhole sample(c);
    ASSERT_EQ(sample.source.scan(), platform::ScanOutcome::Ok);
    ASSERT_EQ(sample.result.outcome, SaveOutcome::Completed) << sample.result.reason;

    const auto sourceExport =
        velmarq::test::runPffexport(sample.sourcePath, sample.dir.path() / "source");
    const auto savedExport =
        velmarq::test::runPffexport(sample.result.pstPath, sample.dir.path() / "saved");
    ASSERT_TRUE(sourceExport.succeeded && savedExport.succeeded);
    const auto saved = exportedItems(savedExport.root);
    std::size_t compared = 0;
    std::size_t twins = 0;
    for (const auto& [key, items] : exportedItems(sourceExport.root)) {
        const auto twin = saved.find(key);
        if (twin == saved.end() || twin->second.size() != items.size())
            continue;  // the listing comparisons of the save's other tests find missing items
        ++twins;
        for (const auto& [file, name] : comparedFields()) {
            if (!file.empty() && file != key.first)
                continue;
            const auto want = valuesOf(items, name);
            if (want.count("(none)") == want.size()) {
                // A value the source lacks is not made up.
                EXPECT_EQ(listed(valuesOf(twin->second, name)), listed(want))
                    << key.first << " \"" << key.second << "\" gained " << name;
                continue;
            }
            ++compared;
            EXPECT_EQ(listed(valuesOf(twin->second, name)), listed(want))
                << key.first << " \"" << key.second << "\", " << name;
        }
    }
    // Every item pffexport prints has an importance: nothing passes by having nothing to compare.
    EXPECT_GT(twins, 0u);
    EXPECT_GT(compared, 0u);
}

}  // namespace
}  // namespace velmarq::engine::test

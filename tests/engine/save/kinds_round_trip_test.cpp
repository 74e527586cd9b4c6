// Items of every kind, built in the test, saved into a real PST through the save's own entry and
// read back by our reader through both scans: every value a writer writes decodes to the value it
// was built with, in the Unicode and the ANSI layout, under several time zones (each a POSIX rule,
// so that no time-zone data is needed). The file is then saved again by the save job, from each
// scan of it, and read back once more.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "engine/core/listed_row.h"
#include "tests/engine/save/built_items_saved.h"
#include "tests/engine/save/decoded_compare.h"
#include "tests/engine/save/env_scope.h"
#include "tests/engine/save/round_trip_items.h"
#include "tests/engine/save/store_items.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

struct BuiltKinds {
    std::vector<pst::DecodedItem> items;  // by row of RoundTripKinds()
    std::vector<ItemToSave> toSave;
};

BuiltKinds buildKinds(const ItemText& text) {
    BuiltKinds out;
    for (const RoundTripKind& kind : RoundTripKinds())
        out.items.push_back(kind.build(text));
    for (std::size_t i = 0; i < out.items.size(); ++i)
        out.toSave.push_back(
            {&out.items[i], RoundTripKinds()[i].folder, RoundTripKinds()[i].folderClass});
    return out;
}

const ItemReadBack* findBack(const SavedFileReading& reading, const RoundTripKind& kind,
                             const pst::DecodedItem& built) {
    const std::string subject = SubjectOf(built).value_or("");
    for (const ItemReadBack& back : reading.items)
        if (back.kind == kind.kind && back.subject == subject)
            return &back;
    return nullptr;
}

// The values each kind does not get back, printed once so that a run names them.
void printNotBack() {
    static bool printed = false;
    if (printed)
        return;
    printed = true;
    for (const RoundTripKind& kind : RoundTripKinds())
        for (const NotBack& n : kind.notBack)
            std::cout << kind.name << ": " << n.path << " not compared: " << n.reason << "\n";
}

const pst::Layout& layoutOf(bool unicode) {
    return unicode ? pst::Layout::unicode() : pst::Layout::ansi();
}

// Our reader finds every item in the file, through both scans, with every value it was built
// with.
void expectReadBack(const fs::path& pst, bool unicode, const BuiltKinds& built) {
    for (const bool advance : {false, true}) {
        SCOPED_TRACE(advance ? "read by the Advance Scan" : "read by the normal scan");
        const SavedFileReading reading = ReadSavedFile(pst, layoutOf(unicode), advance);
        ASSERT_TRUE(reading.scanned);
        EXPECT_EQ(reading.notDecodedAgain, 0u);
        std::size_t expected = 0;
        for (std::size_t i = 0; i < RoundTripKinds().size(); ++i) {
            const RoundTripKind& kind = RoundTripKinds()[i];
            ++expected;
            SCOPED_TRACE(kind.name);
            const ItemReadBack* back = findBack(reading, kind, built.items[i]);
            if (!back) {
                ADD_FAILURE() << "not listed from the saved file";
                continue;
            }
            for (const std::string& difference : DifferencesAfterRoundTrip(
                     built.items[i], back->item, kind.notBack, {.backAnsi = !unicode}))
                ADD_FAILURE() << difference;
        }
        // Embedded items are listed with their parents only: no copy stays in "Deleted Items".
        EXPECT_EQ(reading.items.size(), expected);
    }
}

void expectRoundTrip(bool unicode) {
    SCOPED_TRACE(unicode ? "Unicode file" : "ANSI file");
    printNotBack();
    velmarq::test::TempDir dir;
    const BuiltKinds built = buildKinds(ItemText{unicode});
    const fs::path pst = dir.path() / "kinds.pst";
    const BuiltItemsSaved saved = SaveBuiltItems(pst, unicode, built.toSave);
    for (std::size_t i = 0; i < saved.results.size(); ++i) {
        EXPECT_EQ(saved.results[i].status, ItemSaveStatus::Written)
            << RoundTripKinds()[i].name << ": " << saved.results[i].reason;
        for (const std::string& left : saved.results[i].leftOut)
            ADD_FAILURE() << RoundTripKinds()[i].name << " written without " << left;
    }
    EXPECT_EQ(saved.stagedLeft, 0u);
    expectReadBack(pst, unicode, built);

    // The file saved again by the save job, from each scan of it: the same values once more.
    for (const bool advance : {false, true}) {
        SCOPED_TRACE(advance ? "saved again from the Advance Scan" : "saved again");
        ScannedPst source(pst, layoutOf(unicode), advance);
        ASSERT_EQ(source.scan(), platform::ScanOutcome::Ok);
        const SaveJobResult result =
            source.saveWhole(dir.path() / (advance ? "advance.pst" : "normal.pst"), unicode);
        ASSERT_EQ(result.outcome, SaveOutcome::Completed) << result.reason;
        EXPECT_EQ(result.counts.notWritten + result.counts.writtenInPart, 0u);
        expectReadBack(result.pstPath, unicode, built);
    }
}

// Instants next to the daylight-saving changes of these zones are in the items.
const char* const kZones[] = {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0",
                              "IST-5:30", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0"};

class KindsRoundTrip : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Zones, KindsRoundTrip, ::testing::ValuesIn(kZones),
                         [](const ::testing::TestParamInfo<const char*>& zone) {
                             return "Zone" + std::to_string(zone.index);
                         });

TEST_P(KindsRoundTrip, EveryWrittenValueDecodesAsBuilt) {
    EnvScope zone("TZ", GetParam());
    expectRoundTrip(true);
    expectRoundTrip(false);
}

}  // namespace
}  // namespace velmarq::engine::test

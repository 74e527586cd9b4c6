// The tree load against the independent readers pffexport and readpst: on every sample file and
// through both scans, every item that both readers list is listed by the engine with the same
// kind and subject. Items that only the engine lists are allowed and printed, so that each can be
// explained.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>

#include "pst/item/decoded_item.h"
#include "tests/engine/load/fixture_load.h"
#include "tests/support/fixtures.h"
#include "tests/support/reader_items.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

using velmarq::test::ItemBag;
using velmarq::test::KindAndSubject;

// Each item as often as the bag holds it, for a bag with `count` per item.
ItemBag combine(const ItemBag& a, const ItemBag& b, bool both) {
    ItemBag out;
    std::set<KindAndSubject> keys(a.begin(), a.end());
    keys.insert(b.begin(), b.end());
    for (const KindAndSubject& key : keys) {
        const std::size_t n =
            both ? std::min(a.count(key), b.count(key)) : std::max(a.count(key), b.count(key));
        for (std::size_t i = 0; i < n; ++i)
            out.insert(key);
    }
    return out;
}

// What `want` holds beyond `have`.
ItemBag beyond(const ItemBag& want, const ItemBag& have) {
    ItemBag out;
    for (const KindAndSubject& key : std::set<KindAndSubject>(want.begin(), want.end()))
        for (std::size_t i = have.count(key); i < want.count(key); ++i)
            out.insert(key);
    return out;
}

std::string describe(const ItemBag& bag) {
    std::ostringstream out;
    for (const auto& [kind, subject] : bag)
        out << "\n  kind " << kind << " \"" << subject << "\"";
    return out.str();
}

ItemBag listedBy(const RecordingSink& sink) {
    ItemBag out;
    for (const ItemDoneRecord& item : sink.items)
        out.insert({item.kind, item.subject.value_or("")});
    return out;
}

// What the readers agree on; when one of them fails on the file, what the other lists.
ItemBag expectedOf(const std::string& name, const velmarq::test::ReaderListing& pff,
                   const velmarq::test::ReaderListing& readpst) {
    if (pff.succeeded && readpst.succeeded) {
        // What only one reader lists is not compared; shown so that the gap stays visible.
        const ItemBag onlyPff = beyond(pff.items, readpst.items);
        const ItemBag onlyReadpst = beyond(readpst.items, pff.items);
        if (!onlyPff.empty())
            std::cout << name << ": only pffexport lists" << describe(onlyPff) << "\n";
        if (!onlyReadpst.empty())
            std::cout << name << ": only readpst lists" << describe(onlyReadpst) << "\n";
        return combine(pff.items, readpst.items, true);
    }
    for (const auto& [reader, listing, other] :
         {std::tuple{"pffexport", &pff, &readpst}, std::tuple{"readpst", &readpst, &pff}})
        if (!listing->succeeded)
            std::cout << name << ": " << reader << " fails on it"
                      << (other->succeeded ? "; compared with the other reader only\n" : "\n");
    return pff.succeeded ? pff.items : readpst.items;
}

TEST(TreeLoadReaders, ListsEveryItemBothReadersList) {
    if (!velmarq::test::ReadersInstalled())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    std::size_t compared = 0;
    for (const std::string& name :
         velmarq::test::fixturePsts({"ansi", "unicode", "damaged", "flipped"})) {
        SCOPED_TRACE(name);
        velmarq::test::TempDir dir;
        const auto path = velmarq::test::fixturePath(name);
        const auto pff = velmarq::test::ListWithPffexport(path, dir.path());
        auto readpst = velmarq::test::ListWithReadpst(path, dir.path());
        readpst.items = velmarq::test::WithContactSubjects(readpst.items, pff);
        const ItemBag expected = expectedOf(name, pff, readpst);
        const ItemBag either = combine(pff.items, readpst.items, false);
        for (const bool advance : {false, true}) {
            const std::string scan = advance ? " (Advance Scan)" : " (normal scan)";
            Loaded loaded;
            loadFixture(name, advance, loaded);
            if (loaded.scan != platform::ScanOutcome::Ok) {
                std::cout << name << scan << ": the scan refuses the file (outcome "
                          << static_cast<int>(loaded.scan) << ")\n";
                continue;
            }
            ASSERT_FALSE(loaded.sink.trace.empty());
            EXPECT_EQ(loaded.sink.trace.back(), "done");
            const ItemBag ours = listedBy(loaded.sink);
            const ItemBag missing = beyond(expected, ours);
            EXPECT_TRUE(missing.empty()) << scan << ": not listed" << describe(missing);
            compared += expected.size();
            const ItemBag extras = beyond(ours, either);
            if (!extras.empty())
                std::cout << name << scan << ": listed beyond the readers" << describe(extras)
                          << "\n";
        }
    }
    EXPECT_GT(compared, 0u);
}

}  // namespace
}  // namespace velmarq::engine::test

// The contents-table rows kept aside until the folders' tables are written: every row comes back
// as it was put, cell by cell, whether the rows went to a scratch file beside the output or
// stayed in memory, and the scratch file leaves nothing in the folder.
#include "store/pst/row_spill.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace velmarq::store::test {
namespace {

using velmarq::test::TempDir;

// Row i: absent cells, empty ones, short fixed values and now and then a long one, so that rows
// differ in size and the file's reads meet rows across their stretches.
TableRow rowOf(std::uint32_t i) {
    TableRow row;
    row.rowId = 0x200024 + 32 * i;
    for (std::uint32_t c = 0; c < 12; ++c) {
        if ((i + c) % 5 == 0) {
            row.cells.emplace_back();
            continue;
        }
        const std::size_t size = (i + c) % 7 == 0 ? 0 : (i % 97 == c ? 70'000 : 4 + (i * c) % 60);
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t b = 0; b < size; ++b)
            bytes[b] = static_cast<std::uint8_t>(i * 31 + c * 7 + b);
        row.cells.emplace_back(std::move(bytes));
    }
    return row;
}

void expectSameRow(const TableRow& got, const TableRow& want) {
    ASSERT_EQ(got.rowId, want.rowId);
    ASSERT_EQ(got.cells.size(), want.cells.size());
    for (std::size_t c = 0; c < want.cells.size(); ++c)
        ASSERT_EQ(got.cells[c], want.cells[c]) << "row " << want.rowId << ", cell " << c;
}

TEST(RowSpill, EveryRowComesBackAsPutWhereverItWaited) {
    TempDir dir;
    struct Case {
        const char* name;
        std::filesystem::path folder;
        bool spills;
    };
    const Case cases[] = {
        {"a scratch file", dir.path(), true},
        {"memory", {}, false},
        {"a folder that cannot take a file", dir.path() / "missing", false},
    };
    constexpr std::uint32_t kRows = 6000;  // some megabytes: several writes to the file
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowSpill spill(c.folder);
        EXPECT_EQ(spill.spills(), c.spills);
        // Two folders' rows, interleaved as a walk may save them.
        std::vector<RowSpill::Ref> even, odd;
        for (std::uint32_t i = 0; i < kRows; ++i)
            (i % 2 ? odd : even).push_back(spill.put(rowOf(i)));
        if (c.spills) {
            EXPECT_LT(spill.heldBytes(), std::size_t{2} << 20);
        }
        for (const auto* refs : {&odd, &even}) {
            const std::vector<TableRow> rows = spill.get(*refs);
            ASSERT_EQ(rows.size(), refs->size());
            for (std::size_t k = 0; k < rows.size(); ++k)
                expectSameRow(rows[k], rowOf(static_cast<std::uint32_t>(2 * k + (refs == &odd))));
        }
        // Read again, last first: each row is found wherever it lies.
        const std::vector<RowSpill::Ref> backwards(even.rbegin(), even.rend());
        const std::vector<TableRow> rows = spill.get(backwards);
        for (std::size_t k = 0; k < rows.size(); ++k)
            expectSameRow(rows[k], rowOf(static_cast<std::uint32_t>(2 * (even.size() - 1 - k))));
    }
    EXPECT_TRUE(dir.entries().empty());
}

// A disk that fills up mid-way: what the file took stays there, the rest stays in memory, and no
// row is lost.
TEST(RowSpill, AScratchFileThatFillsUpCostsNoRow) {
    TempDir dir;
    constexpr std::uint32_t kRows = 6000;
    std::vector<RowSpill::Ref> refs;
    {
        RowSpill spill(dir.path());
        velmarq::test::FileSizeLimit limit(std::uint64_t{3} << 20);
        ASSERT_TRUE(limit.set());
        for (std::uint32_t i = 0; i < kRows; ++i)
            refs.push_back(spill.put(rowOf(i)));
        EXPECT_FALSE(spill.spills());
        EXPECT_GT(spill.heldBytes(), std::size_t{1} << 20);
        const std::vector<TableRow> rows = spill.get(refs);
        ASSERT_EQ(rows.size(), refs.size());
        for (std::uint32_t i = 0; i < kRows; ++i)
            expectSameRow(rows[i], rowOf(i));
    }
    EXPECT_TRUE(dir.entries().empty());
}

TEST(RowSpill, ARefThatNamesAnotherRowIsRefusedNotMisread) {
    TempDir dir;
    RowSpill spill(dir.path());
    const RowSpill::Ref first = spill.put(rowOf(0));
    const RowSpill::Ref second = spill.put(rowOf(1));
    const RowSpill::Ref wrongId{second.rowId, first.at};
    EXPECT_THROW(spill.get(std::vector{wrongId}), std::exception);
    const RowSpill::Ref pastTheEnd{second.rowId, second.at + 1'000'000};
    EXPECT_THROW(spill.get(std::vector{pastTheEnd}), std::exception);
}

}  // namespace
}  // namespace velmarq::store::test

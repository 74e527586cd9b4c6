// Table contexts through both readers in every layout and kind of index: rows in table order,
// cells of every width, the existence bitmap, row matrices in sub-nodes, multi-level row
// indexes, damaged descriptors and rows, and the work cap.
#include <gtest/gtest.h>

#include "pst/core/endian.h"
#include "pst/ltp/context_writer.h"
#include "pst/ltp/heap_parser.h"
#include "pst/ltp/heap_writer.h"
#include "pst/ltp/node_data.h"
#include "pst/ltp/property_types.h"
#include "tests/ltp/fake_value_source.h"
#include "tests/ltp/ltp_test_support.h"
#include "tests/support/ltp_fixtures.h"
#include "tests/support/opened_pst.h"
#include "tests/support/test_bytes.h"

namespace velmarq::pst {
namespace {

using test::le32;
using test::le64;
using test::ltpVariants;
using test::OpenedPst;
using test::PstBuilder;
using test::utf16;
using test::variantName;

using Reader = test::NodeReader;
constexpr auto& kReaders = test::kNodeReaders;

constexpr std::uint32_t kMatrixNid = 0x10A1;

// A node whose data is a table context, with its row matrix in a sub-node when the shape says
// so, and with the given sub-nodes for values.
struct TcNode {
    std::unique_ptr<OpenedPst> file;
    std::uint64_t data = 0;
    std::uint64_t subnodes = 0;
    EncodedHeap table;

    TcNode(const test::LtpVariant& v, const std::vector<ColumnToWrite>& cols,
           const std::vector<RowToWrite>& rows, TableShape shape = {},
           const std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>& subs = {}) {
        PstBuilder b(*v.layout, v.crypt);
        table = encodeTableContext(*v.layout, cols, rows, shape);
        std::vector<SlEntry> entries;
        if (shape.rowMatrixNid)
            entries.push_back({shape.rowMatrixNid, test::addRowMatrix(b, table), 0});
        for (const auto& [nid, bytes] : subs)
            entries.push_back({nid, b.addDataTree(bytes), 0});
        data = test::addHeap(b, table.pages);
        if (!entries.empty())
            subnodes = test::addSubnodeList(b, *v.layout, entries);
        file = std::make_unique<OpenedPst>(b, v.treeIndex);
    }
    Expected<NodeProperties> read(Reader reader, const DecodeOptions& options = {}) {
        auto r = file->reader();
        SubnodeList list;
        if (subnodes)
            list = ReadSubnodeList(r, file->handle(subnodes)).value();
        return reader(r, file->handle(data), list, options, SubnodeList::kTopLevel);
    }
};

ValueToWrite bytes(std::vector<std::uint8_t> b) {
    return {std::move(b), 0, std::nullopt};
}

std::vector<std::uint32_t> rowIds(const NodeProperties& p) {
    std::vector<std::uint32_t> out;
    for (const auto& r : p.rows)
        out.push_back(r.rowId);
    return out;
}

const PropertyCell& cellOf(const PropertyRow& row, std::uint16_t id) {
    static const PropertyCell none;
    const PropertyCell* c = row.find(id);
    if (!c)
        ADD_FAILURE() << "no cell " << std::hex << id;
    return c ? *c : none;
}

const std::vector<ColumnToWrite> kColumns{
    {0x3001, PT_UNICODE}, {0x0C15, PT_LONG},   {0x0039, PT_SYSTIME}, {0x0E1F, PT_BOOLEAN},
    {0x3A40, PT_SHORT},   {0x1081, PT_DOUBLE}, {0x0FFF, PT_BINARY},
};

RowToWrite row(std::uint32_t id, const char* name, std::uint32_t subnode = 0) {
    ValueToWrite binary =
        subnode ? ValueToWrite{{}, subnode, std::nullopt} : bytes(test::noise(20, id));
    return {id,
            id * 10,
            {bytes(utf16(name)), bytes(le32(id)), bytes(le64(0x01D0000000000000ull + id)),
             bytes({1}), bytes({0x22, 0x11}), bytes(le64(0x4000000000000000ull)), binary},
            {}};
}

// Rows come in the order of the row matrix through both readers, whatever the row ids' order;
// cells of each width read back as written.
TEST(TableContext, RowsInTableOrderAndCellsOfEveryWidth) {
    const std::vector<RowToWrite> rows{row(30, "third id, first row"), row(10, "ten"),
                                       row(20, "twenty", 0x8061)};
    const auto large = test::noise(6000, 3);
    for (const auto& v : ltpVariants()) {
        TcNode node(v, kColumns, rows, {}, {{0x8061, large}});
        for (const auto& [name, reader] : kReaders) {
            auto p = node.read(reader);
            ASSERT_TRUE(p) << name << " " << variantName(v) << p.error().describe();
            EXPECT_EQ(p->kind, ContextKind::Table);
            EXPECT_EQ(rowIds(*p), (std::vector<std::uint32_t>{30, 10, 20})) << name;
            EXPECT_EQ(p->columns.size(), kColumns.size() + 2);
            const PropertyRow& first = p->rows[0];
            EXPECT_EQ(first.cells.size(), kColumns.size() + 2);
            EXPECT_EQ(cellOf(first, 0x3001).value, utf16("third id, first row"));
            EXPECT_EQ(cellOf(first, 0x0C15).value, le32(30));
            EXPECT_EQ(cellOf(first, 0x0039).value, le64(0x01D0000000000000ull + 30))
                << "8 bytes from the row, nothing after them";
            EXPECT_EQ(cellOf(first, 0x0E1F).value, le32(1)) << "a 1-byte cell as 4 bytes";
            EXPECT_EQ(cellOf(first, 0x3A40).value, le32(0x1122));
            EXPECT_EQ(cellOf(first, 0x1081).value, le64(0x4000000000000000ull));
            EXPECT_EQ(cellOf(first, 0x67F2).value, le32(30)) << "the row id column";
            EXPECT_EQ(cellOf(first, 0x67F3).value, le32(300));
            EXPECT_EQ(cellOf(p->rows[2], 0x0FFF).value, large) << "a value in a sub-node";
        }
    }
}

// The existence bitmap says which cells a row has; without it every column gives a cell.
TEST(TableContext, CellExistenceBitmapLeavesOutAbsentCells) {
    auto sparse = row(1, "only some");
    sparse.present = {true, false, true, false, true, true, false};
    for (const auto& v : ltpVariants()) {
        TcNode node(v, kColumns, {sparse, row(2, "all")});
        for (const auto& [name, reader] : kReaders) {
            auto p = node.read(reader);
            ASSERT_TRUE(p);
            EXPECT_EQ(p->rows[0].cells.size(), 2u + 4u) << name;
            EXPECT_EQ(p->rows[0].find(0x0C15), nullptr);
            EXPECT_EQ(p->rows[0].find(0x0FFF), nullptr);
            EXPECT_EQ(p->rows[1].cells.size(), 2u + 7u);
            EXPECT_EQ(p->stats.absentCells, 3u);
            DecodeOptions all;
            all.useCellExistenceBitmap = false;
            auto q = node.read(reader, all);
            ASSERT_TRUE(q);
            EXPECT_EQ(q->rows[0].cells.size(), 2u + 7u) << name;
            EXPECT_TRUE(cellOf(q->rows[0], 0x0FFF).value.empty()) << "HNID 0: empty";
            EXPECT_EQ(cellOf(q->rows[0], 0x0C15).value, le32(0));
        }
    }
}

// Tables whose rows do not fit one heap allocation keep their row matrix in a sub-node, a data
// tree whose blocks end in padding after their last whole row; both readers read it.
TEST(TableContext, RowMatrixInASubnodeIsReadByBothReaders) {
    std::vector<RowToWrite> rows;
    // Fixed-width cells only: values in the heap would spread it over pages, which the
    // single-block reader does not read.
    const std::vector<ColumnToWrite> columns{
        {0x0C15, PT_LONG}, {0x0039, PT_SYSTIME}, {0x0E1F, PT_BOOLEAN}, {0x3A40, PT_SHORT}};
    for (std::uint32_t i = 0; i < 700; ++i)
        rows.push_back(
            {1000 + i, 0, {bytes(le32(1000 + i)), bytes(le64(i)), bytes({1}), bytes({2, 0})}, {}});
    for (const auto& v : ltpVariants()) {
        TcNode node(v, columns, rows, {0, kMatrixNid});
        ASSERT_GT(node.table.rowMatrixBlocks.size(), 2u);
        EXPECT_NE(node.table.rowMatrixBlocks[0].size() % 24, 0u) << "rows of 24 bytes, padded";
        for (const auto& [name, reader] : kReaders) {
            auto p = node.read(reader);
            ASSERT_TRUE(p) << name << variantName(v) << p.error().describe();
            ASSERT_EQ(p->rows.size(), 700u) << name;
            for (std::uint32_t i = 0; i < 700; ++i)
                ASSERT_EQ(cellOf(p->rows[i], 0x0C15).value, le32(1000 + i)) << name << " " << i;
        }
    }
}

// More rows than one row index allocation lists: the row count comes from every level.
TEST(TableContext, MultiLevelRowIndexesCountEveryRow) {
    std::vector<RowToWrite> rows;
    for (std::uint32_t i = 0; i < 50; ++i)
        rows.push_back(row(i, "r"));
    for (const auto& v : ltpVariants()) {
        TcNode node(v, {{0x0C15, PT_LONG}}, rows, {3, 0});
        for (const auto& [name, reader] : kReaders) {
            auto p = node.read(reader);
            ASSERT_TRUE(p);
            EXPECT_EQ(p->rows.size(), 50u) << name << " " << variantName(v);
            EXPECT_FALSE(p->stats.rowIndexUnreadable);
        }
    }
}

TEST(TableContext, EmptyTablesHaveNoRows) {
    for (const auto& v : ltpVariants()) {
        TcNode node(v, kColumns, {});
        for (const auto& [name, reader] : kReaders) {
            auto p = node.read(reader);
            ASSERT_TRUE(p) << name;
            EXPECT_TRUE(p->rows.empty());
            EXPECT_FALSE(p->stats.partial);
        }
    }
}

// A TCINFO, a row index and a row matrix written by hand, for damage to each.
struct HandTable {
    std::uint8_t cCols = 2;
    std::uint16_t rowSize = 12;
    std::uint16_t tci1b = 11;
    std::vector<TableColumn> columns{{PT_LONG, 0x67F2, 0, 4, 0}, {PT_LONG, 0x0C15, 4, 4, 1}};
    std::size_t descriptorsWritten = 2;
    std::uint32_t rowIndexRows = 2;  // records in the row index
    bool rowIndexBroken = false;
    std::vector<std::uint8_t> matrix;  // empty: two rows of ids 1 and 2, values 100 and 200

    Expected<NodeProperties> parse(test::FakeValueSource& values, std::uint32_t hnidRows = 0) {
        HeapBuilder heap(Layout::unicode(), kClientSigTable);
        if (matrix.empty()) {
            constexpr std::uint32_t kWritten = 12;  // the row size the rows are written with
            matrix.resize(2 * kWritten);
            for (std::uint32_t r = 0; r < 2; ++r) {
                storeLe<std::uint32_t>(matrix, r * kWritten, r + 1);
                storeLe<std::uint32_t>(matrix, r * kWritten + 4, (r + 1) * 100);
                matrix[r * kWritten + 11] = 0xC0;
            }
        }
        const std::uint32_t rowsHid = hnidRows ? hnidRows : heap.allocate(matrix);
        std::vector<std::uint8_t> index(rowIndexRows * 8);
        for (std::uint32_t i = 0; i < rowIndexRows; ++i)
            storeLe<std::uint32_t>(index, i * 8, i + 1);
        const std::uint32_t indexHid = rowIndexBroken ? 0x7E0 : writeBth(heap, 4, 4, index, 0);
        std::vector<std::uint8_t> info(22 + 8 * descriptorsWritten);
        info[0] = kClientSigTable;
        info[1] = cCols;
        storeLe<std::uint16_t>(info, 6, tci1b);
        storeLe<std::uint16_t>(info, 8, rowSize);
        storeLe<std::uint32_t>(info, 10, indexHid);
        storeLe<std::uint32_t>(info, 14, rowsHid);
        for (std::size_t c = 0; c < descriptorsWritten && c < columns.size(); ++c) {
            storeLe<std::uint16_t>(info, 22 + 8 * c, columns[c].type);
            storeLe<std::uint16_t>(info, 24 + 8 * c, columns[c].id);
            storeLe<std::uint16_t>(info, 26 + 8 * c, columns[c].ibData);
            info[28 + 8 * c] = columns[c].cbData;
            info[29 + 8 * c] = columns[c].iBit;
        }
        heap.setUserRoot(heap.allocate(info));
        return test::parseBuilt(heap, values);
    }
};

TEST(TableContext, DamagedDescriptorsRowsAndIndexes) {
    struct Case {
        const char* what;
        void (*damage)(HandTable&);
        std::optional<ErrorCode> error;
        std::size_t rows;
        std::size_t cellsInRow0;
        std::uint32_t dropped;
        bool indexUnreadable;
    };
    const Case cases[] = {
        {"as written", [](HandTable&) {}, std::nullopt, 2, 2, 0, false},
        {"cCols beyond the TCINFO item", [](HandTable& t) { t.cCols = 3; },
         ErrorCode::TcInfoBadCCols, 0, 0, 0, false},
        {"cCols 0", [](HandTable& t) { t.cCols = 0; }, ErrorCode::TcInfoBadCCols, 0, 0, 0, false},
        {"row size 0", [](HandTable& t) { t.rowSize = 0; }, ErrorCode::TcInfoBadRgibBm, 0, 0, 0,
         false},
        {"a wide cell reaching past its row",
         [](HandTable& t) {
             t.columns[1] = {PT_BINARY, 0x0FFF, 4, 255, 1};
         },
         std::nullopt, 2, 1, 2, false},
        {"a cell starting past its row",
         [](HandTable& t) {
             t.columns[1] = {PT_LONG, 0x0C15, 12, 4, 1};
         },
         std::nullopt, 2, 1, 2, false},
        {"an index listing more rows than the matrix holds",
         [](HandTable& t) { t.rowIndexRows = 5; }, std::nullopt, 2, 2, 0, false},
        {"an unreadable index: every row of the matrix",
         [](HandTable& t) { t.rowIndexBroken = true; }, std::nullopt, 2, 2, 0, true},
        {"a matrix cut inside its second row",
         [](HandTable& t) {
             t.matrix.assign(20, 0);
             t.matrix[11] = 0xC0;
         },
         std::nullopt, 1, 2, 0, false},
    };
    for (const Case& c : cases) {
        HandTable t;
        c.damage(t);
        test::FakeValueSource values;
        auto p = t.parse(values);
        ASSERT_EQ(p.has_value(), !c.error.has_value()) << c.what;
        if (c.error) {
            EXPECT_EQ(p.error().code, *c.error) << c.what;
            continue;
        }
        ASSERT_EQ(p->rows.size(), c.rows) << c.what;
        EXPECT_EQ(p->rows[0].cells.size(), c.cellsInRow0) << c.what;
        EXPECT_EQ(p->stats.droppedCells, c.dropped) << c.what;
        EXPECT_EQ(p->stats.rowIndexUnreadable, c.indexUnreadable) << c.what;
    }
}

// The row matrix named by a sub-node id (its low five bits not zero) is read from that sub-node,
// never from whatever heap allocation its low 16 bits would name.
TEST(TableContext, RowMatrixNamedByASubnodeIsReadFromIt) {
    HandTable t;
    test::FakeValueSource values;
    std::vector<std::uint8_t> matrix(2 * 12 + 5, 0);  // two rows and padding
    storeLe<std::uint32_t>(matrix, 0, 7);
    storeLe<std::uint32_t>(matrix, 4, 700);
    matrix[11] = 0xC0;
    storeLe<std::uint32_t>(matrix, 12, 8);
    storeLe<std::uint32_t>(matrix, 16, 800);
    matrix[23] = 0xC0;
    values.subnodes[0x2A1] = matrix;
    auto p = t.parse(values, 0x2A1);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->rows.size(), 2u);
    EXPECT_EQ(cellOf(p->rows[1], 0x0C15).value, le32(800));
    HandTable missing;
    test::FakeValueSource none;
    auto q = missing.parse(none, 0x2A1);
    ASSERT_TRUE(q) << "a lost row matrix loses the rows, not the table";
    EXPECT_TRUE(q->rows.empty());
    EXPECT_TRUE(q->stats.partial);
}

// A damaged table whose every cell names one large sub-node: read once, and the node fails once
// its bytes reach the cap instead of exhausting memory.
TEST(TableContext, WorkPerNodeIsCappedAndSubnodesReadOnce) {
    std::vector<RowToWrite> rows;
    for (std::uint32_t i = 0; i < 300; ++i)
        rows.push_back({i, 0, {{{}, 0x8061, std::nullopt}}, {}});
    const auto big = test::noise(100000, 1);
    for (const auto& v : {ltpVariants()[2], ltpVariants()[1]}) {
        TcNode node(v, {{0x0FFF, PT_BINARY}}, rows, {0, kMatrixNid}, {{0x8061, big}});
        for (const auto& [name, reader] : kReaders) {
            auto whole = node.read(reader);
            ASSERT_TRUE(whole) << name;
            EXPECT_EQ(whole->rows.size(), 300u);
            EXPECT_EQ(whole->stats.subnodeReads, 2u) << "the matrix and the value, once each";
            DecodeOptions capped;
            capped.maxBytesPerNode = 10 << 20;
            auto over = node.read(reader, capped);
            ASSERT_FALSE(over) << name;
            EXPECT_EQ(over.error().code, ErrorCode::NodeWorkCapExceeded);
        }
    }
}

}  // namespace
}  // namespace velmarq::pst

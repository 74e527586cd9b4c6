#include "store/pst/row_spill.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "pst/core/endian.h"
#include "store/pst/write_error.h"

namespace velmarq::store {

namespace {

// A row: its total size, its id, its number of cells, then each cell as its size (kAbsent for
// none) and its bytes.
constexpr std::uint32_t kAbsent = 0xFFFFFFFF;
constexpr std::size_t kRowHeader = 4 + 4 + 4;

void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

[[noreturn]] void failRead(int error) {
    throw PstWriteError("cannot read back the folders' rows", error);
}

}  // namespace

RowSpill::RowSpill(const std::filesystem::path& folder) : file_(folder) {}

RowSpill::~RowSpill() = default;

RowSpill::Ref RowSpill::put(const TableRow& row) {
    const Ref ref{row.rowId, fileEnd_ + pending_.size()};
    std::size_t size = kRowHeader;
    for (const auto& cell : row.cells)
        size += 4 + (cell ? cell->size() : 0);
    if (size > kAbsent || row.cells.size() >= kAbsent)
        throw PstWriteError("a contents-table row is too large", EOVERFLOW);
    appendU32(pending_, static_cast<std::uint32_t>(size));
    appendU32(pending_, row.rowId);
    appendU32(pending_, static_cast<std::uint32_t>(row.cells.size()));
    for (const auto& cell : row.cells) {
        if (!cell) {
            appendU32(pending_, kAbsent);
            continue;
        }
        appendU32(pending_, static_cast<std::uint32_t>(cell->size()));
        pending_.insert(pending_.end(), cell->begin(), cell->end());
    }
    if (pending_.size() >= kWriteAt)
        writePending();
    return ref;
}

void RowSpill::writePending() {
    if (!spills())
        return;
    // A full disk here must not cost a row: what the file took before stays there, the rest
    // stays in memory from now on.
    if (!file_.write(fileEnd_, pending_)) {
        writes_ = false;
        return;
    }
    fileEnd_ += pending_.size();
    pending_.clear();
}

void RowSpill::read(std::uint64_t at, std::span<std::uint8_t> out) {
    const std::uint64_t end = fileEnd_ + pending_.size();
    if (at > end || out.size() > end - at)
        failRead(EIO);
    if (at >= fileEnd_) {
        std::memcpy(out.data(), pending_.data() + (at - fileEnd_), out.size());
        return;
    }
    // Rows are written whole: one that starts in the file ends there.
    if (out.size() > fileEnd_ - at)
        failRead(EIO);
    if (at < cacheAt_ || at + out.size() > cacheAt_ + cache_.size()) {
        cache_.resize(static_cast<std::size_t>(
            std::min<std::uint64_t>(std::max(out.size(), kWriteAt), fileEnd_ - at)));
        cacheAt_ = ~std::uint64_t{0};
        file_.read(at, cache_, "the folders' rows");
        cacheAt_ = at;
    }
    std::memcpy(out.data(), cache_.data() + (at - cacheAt_), out.size());
}

std::vector<TableRow> RowSpill::get(std::span<const Ref> refs) {
    std::vector<TableRow> rows;
    rows.reserve(refs.size());
    std::vector<std::uint8_t> bytes;
    for (const Ref& ref : refs) {
        std::uint8_t header[kRowHeader];
        read(ref.at, header);
        const std::uint32_t size = pst::loadLe<std::uint32_t>(header);
        if (size < kRowHeader || pst::loadLe<std::uint32_t>(header + 4) != ref.rowId)
            failRead(EIO);
        bytes.resize(size);
        read(ref.at, bytes);
        TableRow& row = rows.emplace_back();
        row.rowId = ref.rowId;
        const std::uint32_t cells = pst::loadLe<std::uint32_t>(header + 8);
        std::size_t pos = kRowHeader;
        for (std::uint32_t c = 0; c < cells; ++c) {
            if (size - pos < 4)
                failRead(EIO);
            const std::uint32_t length = pst::loadLe<std::uint32_t>(bytes.data() + pos);
            pos += 4;
            if (length == kAbsent) {
                row.cells.emplace_back();
                continue;
            }
            if (size - pos < length)
                failRead(EIO);
            row.cells.emplace_back(std::in_place, bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(pos + length));
            pos += length;
        }
    }
    cache_.clear();
    cache_.shrink_to_fit();
    return rows;
}

}  // namespace velmarq::store

#include "store/pst/row_spill.h"

#include <fcntl.h>
#include <unistd.h>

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

int openScratch(const std::filesystem::path& folder) {
    if (folder.empty())
        return -1;
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    // File systems without unnamed files: a named one, unlinked at once.
    std::string name = (folder / ".velmarq-rows-XXXXXX").string();
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.c_str());
    return fd;
}

[[noreturn]] void failRead(int error) {
    throw PstWriteError("cannot read back the folders' rows", error);
}

}  // namespace

RowSpill::RowSpill(const std::filesystem::path& folder) : fd_(openScratch(folder)) {}

RowSpill::~RowSpill() {
    if (fd_ >= 0)
        ::close(fd_);
}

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
    if (fd_ < 0 || !writes_)
        return;
    std::span<const std::uint8_t> bytes(pending_);
    std::uint64_t at = fileEnd_;
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A full disk here must not cost a row: what the file took before stays there, the
            // rest stays in memory from now on.
            writes_ = false;
            return;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        at += static_cast<std::uint64_t>(n);
    }
    fileEnd_ = at;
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
        std::size_t got = 0;
        while (got < cache_.size()) {
            const ssize_t n = ::pread(fd_, cache_.data() + got, cache_.size() - got,
                                      static_cast<off_t>(at + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                cache_.clear();
                failRead(n < 0 ? errno : EIO);
            }
            got += static_cast<std::size_t>(n);
        }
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

// The contents-table rows of a store being written, kept out of memory until the folders' tables
// are written at the end. A row is packed into a few hundred bytes and appended to a scratch file
// in the output's folder, unnamed so that nothing is left behind; memory keeps only each row's id
// and place, so a mailbox of a million mails does not hold a million rows. Where no scratch file
// can be made, or one fails to take a write, the packed rows simply stay in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "store/pst/node_builder.h"
#include "store/pst/scratch_file.h"

namespace velmarq::store {

class RowSpill {
  public:
    // Where a row was put, and its id (to take it out again).
    struct Ref {
        std::uint32_t rowId = 0;
        std::uint64_t at = 0;
    };

    // folder empty: rows stay in memory.
    explicit RowSpill(const std::filesystem::path& folder);
    ~RowSpill();
    RowSpill(const RowSpill&) = delete;
    RowSpill& operator=(const RowSpill&) = delete;

    Ref put(const TableRow& row);
    // The rows, as put, in the order of refs. Throws PstWriteError when the scratch file cannot
    // give back what it took.
    std::vector<TableRow> get(std::span<const Ref> refs);

    // Bytes held in memory, and whether rows go to a file.
    std::size_t heldBytes() const { return pending_.size(); }
    bool spills() const { return file_.isOpen() && writes_; }

  private:
    static constexpr std::size_t kWriteAt = std::size_t{1} << 20;

    void writePending();
    // The bytes at [at, at + size) of what was put.
    void read(std::uint64_t at, std::span<std::uint8_t> out);

    ScratchFile file_;
    bool writes_ = true;                 // false once the file refused a write
    std::uint64_t fileEnd_ = 0;          // what the file holds; pending_ follows it
    std::vector<std::uint8_t> pending_;  // not yet in the file
    // The last stretch read from the file, for rows read in the order they were put.
    std::vector<std::uint8_t> cache_;
    std::uint64_t cacheAt_ = 0;
};

}  // namespace velmarq::store

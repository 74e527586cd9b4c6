// Replaces every byte by its entry in a 256-byte table: the permutation encoding's whole work,
// done for every block a save writes and every permuted block a scan reads.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace velmarq::pst {

class ByteTable {
  public:
    explicit ByteTable(std::span<const std::uint8_t, 256> table);
    void map(std::span<std::uint8_t> data) const;

  private:
    std::uint8_t bytes_[256];
    // Two bytes looked up at once (128 KB): a byte loop is bound by its one load per byte, and
    // this table stays in the core's cache. About three times a byte loop's speed.
    std::unique_ptr<std::uint16_t[]> pairs_;
};

}  // namespace velmarq::pst

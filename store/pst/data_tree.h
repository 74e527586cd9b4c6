// Cuts a value into a data tree as it arrives: one data block when it fits, else leaf blocks of
// the shape's size under an XBLOCK, or under XBLOCKs under an XXBLOCK. Leaves are handed over as
// soon as they are full; the internal blocks follow at the end, in order, the top one last. Only
// one leaf's bytes and the ids of the leaves are held.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pst/ndb/layout.h"

namespace velmarq::store {

struct DataTreeShape {
    std::uint32_t blockSize = 0;  // data bytes per leaf block; 0: the layout's largest
    std::uint32_t fanout = 0;     // children per XBLOCK or XXBLOCK; 0: as many as a block lists
};

class DataTreeTarget {
  public:
    virtual ~DataTreeTarget() = default;
    // A data block of these bytes; returns its id.
    virtual std::uint64_t addLeaf(std::span<const std::uint8_t> plain) = 0;
    // An XBLOCK (cLevel 1) or XXBLOCK (cLevel 2) over these children; returns its id.
    virtual std::uint64_t addInternal(std::uint8_t cLevel, std::uint32_t lcbTotal,
                                      std::span<const std::uint64_t> children) = 0;
};

class DataTreeWriter {
  public:
    DataTreeWriter(const pst::Layout& layout, DataTreeTarget& target, DataTreeShape shape = {});

    void append(std::span<const std::uint8_t> bytes);
    // Writes what remains and returns the id of the tree's top block. A value larger than
    // lcbTotal can state, or than an XXBLOCK of the shape reaches, is refused with
    // std::length_error, before anything is written where the size is known up front.
    std::uint64_t finish();

    // The most bytes one tree of this shape holds.
    static std::uint64_t capacity(const pst::Layout& layout, DataTreeShape shape = {});

  private:
    struct Child {
        std::uint64_t bid;
        std::uint64_t bytes;
    };
    void flushLeaf();
    std::uint64_t addGroup(std::uint8_t cLevel, std::span<const Child> group,
                           std::vector<Child>& out);

    DataTreeTarget& target_;
    std::size_t blockSize_;
    std::size_t fanout_;
    std::uint64_t capacity_;
    std::vector<std::uint8_t> pending_;  // the leaf being filled
    std::vector<Child> leaves_;
    std::uint64_t total_ = 0;
};

}  // namespace velmarq::store

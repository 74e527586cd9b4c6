// What one decode job asks of the heap parsers. Copied at the job's start and passed with each
// call: nothing here is read from shared state while a node is decoded.
#pragma once

#include <cstdint>

namespace velmarq::pst {

struct DecodeOptions {
    // While the recovered tree is loaded for display, attachment contents (binary 0x3701, and
    // 0x0E20 as binary) kept in sub-nodes are not read; their cells say so.
    bool skipAttachmentData = false;
    // A table row's cell-existence bitmap decides which of its cells are there. Off: every column
    // gives a cell in every row, whatever bytes the row holds.
    bool useCellExistenceBitmap = true;
    // The most bytes one node's decode may hold: pages, sub-node data and values together. A
    // damaged table whose cells all name one large sub-node fails here instead of exhausting
    // memory.
    std::uint64_t maxBytesPerNode = std::uint64_t{256} << 20;
};

}  // namespace velmarq::pst

// A built file saved in a temporary folder and opened, with an index of either kind over every
// block in it (or all but some), for tests of what readers above block access make of it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/source_file.h"
#include "pst/index/pst_index.h"
#include "pst/ndb/block_reader.h"
#include "tests/support/build_map.h"
#include "tests/support/pst_builder.h"
#include "tests/support/temp_dir.h"

namespace velmarq::test {

struct OpenedPst {
    TempDir dir;
    std::vector<std::uint8_t> bytes;
    BuildMap map;
    platform::SourceFile file;
    std::unique_ptr<pst::PstIndex> index;

    // treeIndex: a PstTreeIndex (as the "Advance Scan" fills it), else a PstScanIndex.
    OpenedPst(PstBuilder& builder, bool treeIndex, const std::vector<std::uint64_t>& leaveOut = {});
    // The bytes of a built file changed after building (damage tests); map is the build's.
    OpenedPst(std::vector<std::uint8_t> fileBytes, const BuildMap& buildMap, bool treeIndex,
              const std::vector<std::uint64_t>& leaveOut = {});

    pst::BlockReader reader() { return pst::BlockReader(file, *index); }
    pst::BlockHandle handle(std::uint64_t bid) const { return index->findBlock(bid); }
    // Adds a node record to the index's tree, at the top level, as a scan would.
    pst::NodeIndex addNode(std::uint64_t nid, std::uint64_t bidData, std::uint64_t bidSub = 0);

  private:
    void open(bool treeIndex, const std::vector<std::uint64_t>& leaveOut);
};

}  // namespace velmarq::test

// A ValueSource over sub-nodes and blocks held in memory, for tests of the heap parser alone.
#pragma once

#include <map>

#include "pst/ltp/value_source.h"

namespace velmarq::test {

// A test fills the public maps before a reader asks for anything; a lookup that finds nothing
// gives nullopt or SubnodeMissing, not an exception.
class FakeValueSource final : public pst::ValueSource {
  public:
    std::map<std::uint32_t, std::vector<std::uint8_t>> subnodes;  // nid -> data
    std::map<std::uint64_t, std::vector<std::uint8_t>> blocks;    // bid -> bytes
    int dataReads = 0;

    std::optional<Located> findSubnode(std::uint32_t nid) override {
        auto it = subnodes.find(nid);
        if (it == subnodes.end())
            return std::nullopt;
        // The index is the nid's position in key order, so adding a smaller nid later shifts the
        // ones already handed out.
        return Located{static_cast<std::uint32_t>(std::distance(subnodes.begin(), it)), false};
    }
    pst::Expected<pst::SubnodeValue> subnodeData(std::uint32_t nid,
                                                 std::uint32_t rowSize) override {
        // Counted before the lookup, so a request for a missing nid counts too.
        ++dataReads;
        auto it = subnodes.find(nid);
        if (it == subnodes.end())
            return pst::ParseError{pst::ErrorCode::SubnodeMissing, 0, nid, 0};
        auto bytes = it->second;
        // A trailing partial row is dropped: 10 bytes with rowSize 4 leave 8. A rowSize of 0 keeps
        // the data whole and avoids a division by zero.
        if (rowSize)
            bytes.resize(bytes.size() - bytes.size() % rowSize);
        return pst::SubnodeValue{std::make_shared<std::vector<std::uint8_t>>(std::move(bytes)),
                                 false};
    }
    std::optional<std::vector<std::uint8_t>> blockBytes(std::uint64_t bid) override {
        auto it = blocks.find(bid);
        if (it == blocks.end())
            return std::nullopt;
        return it->second;
    }
};

}  // namespace velmarq::test

// A decoder in front of the engine's own that remembers, for the node it decodes, what the item
// record the engine lists does not carry: the message class and a digest of the plain body. The
// walk lists an item right after decoding it (and perhaps copies of it with the same node id), so
// only the records of the node id decoded last are kept: memory stays bounded on any file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/node_decoding.h"

namespace velmarq::bench {

struct DecodedFacts {
    std::string messageClass;
    std::string bodySha256;  // of the UTF-8 plain body; empty when there is none
    // Attachments and embedded messages, of every kind (the window's item message names them
    // for journal entries and tasks only).
    std::uint64_t attachments = 0;
    unsigned shortfall = 0;  // what the decode lacked, as the engine ranks copies
};

class ObservingDecoding : public engine::NodeDecoding {
  public:
    explicit ObservingDecoding(engine::NodeDecoding& real) : real_(real) {}
    std::optional<pst::DecodedItem> decode(const pst::NodeRecord& node) override;

    // What was decoded for the record of this node id and data block, when that node id was
    // decoded last: from the copy the engine kept when it tried other copies too; null otherwise.
    const DecodedFacts* find(std::uint64_t nid, pst::BlockHandle dataBlock) const;

  private:
    struct Seen {
        pst::BlockHandle dataBlock;
        DecodedFacts facts;
    };
    engine::NodeDecoding& real_;
    std::uint64_t nid_ = 0;
    std::vector<Seen> copies_;  // the records of nid_ decoded so far
};

}  // namespace velmarq::bench

/*
 * Passes each decode on to the real decoder and returns its result unchanged, noting facts about
 * it on the way. A find() has to follow the decode() of the same node id, because decoding another
 * id clears copies_.
 */
#include "bench/probe/observing_decoding.h"

#include <algorithm>

#include "bench/probe/sha256_hex.h"
#include "engine/core/node_copies.h"

namespace velmarq::bench {

std::optional<pst::DecodedItem> ObservingDecoding::decode(const pst::NodeRecord& node) {
    std::optional<pst::DecodedItem> item = real_.decode(node);
    if (node.nid != nid_) {
        nid_ = node.nid;
        copies_.clear();
    }
    // Facts are kept even when decoding gave no item, with the shortfall computed for that case.
    DecodedFacts facts;
    facts.shortfall = engine::DecodeShortfall(item);
    if (item && item->pszMessageClass)
        facts.messageClass = *item->pszMessageClass;
    if (item)
        facts.attachments = item->pAttachments.size();
    if (item && item->pMessage && item->pMessage->pszBody)
        facts.bodySha256 = Sha256Hex(*item->pMessage->pszBody);
    // A copy decoded again (the walk retries siblings) replaces its earlier facts.
    for (Seen& s : copies_)
        if (s.dataBlock == node.dataBlock) {
            s.facts = std::move(facts);
            return item;
        }
    copies_.push_back({node.dataBlock, std::move(facts)});
    return item;
}

// The result points into copies_, so the next decode() may invalidate it.
const DecodedFacts* ObservingDecoding::find(std::uint64_t nid, pst::BlockHandle dataBlock) const {
    if (nid != nid_)
        return nullptr;
    const auto own = std::find_if(copies_.begin(), copies_.end(),
                                  [&](const Seen& s) { return s.dataBlock == dataBlock; });
    if (own == copies_.end())
        return nullptr;
    // The engine keeps the copy lacking least, the first decoded among equals.
    const Seen* kept = &*own;
    // The comparison is strict: with shortfalls of 2 for the requested record and 1 for two
    // others, the earlier of those two wins.
    for (const Seen& s : copies_)
        if (s.facts.shortfall < kept->facts.shortfall)
            kept = &s;
    return &kept->facts;
}

}  // namespace velmarq::bench

// The decoder seam for walk tests: each data block handle stands for one item, built afresh on
// every decode; an unknown handle does not decode. Every decode is recorded.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/node_decoding.h"

namespace velmarq::engine::test {

class FakeNodeDecoding : public NodeDecoding {
  public:
    using Builder = std::function<pst::DecodedItem()>;
    void set(pst::BlockHandle block, Builder builder) { items_[block] = std::move(builder); }
    std::optional<pst::DecodedItem> decode(const pst::NodeRecord& node) override;

    std::vector<pst::BlockHandle> decoded;  // the data block of each decode, in order

  private:
    std::map<pst::BlockHandle, Builder> items_;
};

// Small builders of decoded items.
pst::DecodedItem Folder(const std::string& name);
pst::DecodedItem UnnamedFolder();
pst::DecodedItem Mail(std::optional<std::string> subject, std::optional<std::string> body);
pst::DecodedItem OfKind(std::uint32_t kind, const std::string& subject);

}  // namespace velmarq::engine::test

// Bytes held in memory and shared rather than copied. An attachment's content is made once (read
// from the source, or built) and never changed afterwards, so every message made from it can
// hold the same bytes: a large attachment costs one buffer however many holders it passes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>

#include "store/model/prop_value.h"

namespace velmarq::store {

class SharedBytes {
  public:
    SharedBytes() = default;
    // Takes the bytes as they are (no copy). Implicit, so that built bytes can be given as such.
    SharedBytes(Bytes bytes)  // NOLINT(google-explicit-constructor)
    {
        auto held = std::make_shared<const Bytes>(std::move(bytes));
        bytes_ = *held;
        owner_ = std::move(held);
    }
    // bytes stay valid while owner lives, and do not change.
    SharedBytes(std::shared_ptr<const void> owner, std::span<const std::uint8_t> bytes)
        : owner_(std::move(owner)), bytes_(bytes) {}

    std::span<const std::uint8_t> bytes() const { return bytes_; }
    // What keeps bytes() valid: a writer may hold it to read them later.
    const std::shared_ptr<const void>& owner() const { return owner_; }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    const std::uint8_t* begin() const { return bytes_.data(); }
    const std::uint8_t* end() const { return bytes_.data() + bytes_.size(); }

    bool operator==(const SharedBytes& other) const {
        return std::ranges::equal(bytes_, other.bytes_);
    }

  private:
    std::shared_ptr<const void> owner_;
    std::span<const std::uint8_t> bytes_;
};

}  // namespace velmarq::store

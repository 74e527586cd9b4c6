// A property value kept as its stored bytes. One zero byte always follows them, so that a raw value
// of a text type can also be read as a C string; size() counts only the stored bytes.
//
// The bytes never change once made, so copies share them: an attachment's content can reach a
// message that is written later, on another thread, without being copied.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace velmarq::pst {

class RawValue {
  public:
    RawValue() : buffer_(noBytes()) {}
    explicit RawValue(std::span<const std::uint8_t> bytes) {
        std::vector<std::uint8_t> buffer;
        buffer.reserve(bytes.size() + 1);
        buffer.assign(bytes.begin(), bytes.end());
        buffer.push_back(0);
        buffer_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(buffer));
    }

    // Takes the buffer; its spare room usually holds the terminator without a new allocation.
    explicit RawValue(std::vector<std::uint8_t>&& bytes) {
        bytes.push_back(0);
        buffer_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    }

    std::size_t size() const { return buffer_->size() - 1; }
    bool empty() const { return size() == 0; }
    const std::uint8_t* data() const { return buffer_->data(); }
    std::span<const std::uint8_t> bytes() const { return {buffer_->data(), size()}; }
    // The bytes and their terminating zero.
    std::span<const std::uint8_t> withTerminator() const { return *buffer_; }
    std::string_view asChars() const {
        return {reinterpret_cast<const char*>(buffer_->data()), size()};
    }
    // What keeps the bytes alive: whoever holds it may keep bytes() past this value's end.
    std::shared_ptr<const void> owner() const { return buffer_; }
    bool operator==(const RawValue& other) const {
        return buffer_ == other.buffer_ || std::ranges::equal(*buffer_, *other.buffer_);
    }

  private:
    static const std::shared_ptr<const std::vector<std::uint8_t>>& noBytes() {
        static const auto none = std::make_shared<const std::vector<std::uint8_t>>(1, 0);
        return none;
    }

    std::shared_ptr<const std::vector<std::uint8_t>> buffer_;
};

}  // namespace velmarq::pst

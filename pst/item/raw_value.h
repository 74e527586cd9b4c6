// A property value kept as its stored bytes. One zero byte always follows them, so that a raw value
// of a text type can also be read as a C string; size() counts only the stored bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace velmarq::pst {

class RawValue {
  public:
    RawValue() : buffer_(1, 0) {}
    explicit RawValue(std::span<const std::uint8_t> bytes) {
        buffer_.reserve(bytes.size() + 1);
        buffer_.assign(bytes.begin(), bytes.end());
        buffer_.push_back(0);
    }

    // Takes the buffer; its spare room usually holds the terminator without a new allocation.
    explicit RawValue(std::vector<std::uint8_t>&& bytes) : buffer_(std::move(bytes)) {
        buffer_.push_back(0);
    }

    std::size_t size() const { return buffer_.size() - 1; }
    bool empty() const { return size() == 0; }
    const std::uint8_t* data() const { return buffer_.data(); }
    std::span<const std::uint8_t> bytes() const { return {buffer_.data(), size()}; }
    // The bytes and their terminating zero.
    std::span<const std::uint8_t> withTerminator() const { return buffer_; }
    std::string_view asChars() const {
        return {reinterpret_cast<const char*>(buffer_.data()), size()};
    }
    bool operator==(const RawValue&) const = default;

  private:
    std::vector<std::uint8_t> buffer_;
};

}  // namespace velmarq::pst

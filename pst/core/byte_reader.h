// The one bounds-checked reader over bytes taken from the source file. A read that does not fit
// fails with a ParseError naming the file offset and leaves the position where it was.
#pragma once

#include <cstdint>
#include <span>

#include "pst/core/endian.h"
#include "pst/core/expected.h"

namespace velmarq::pst {

class ByteReader {
  public:
    // baseOffset: the file offset of data[0], so that errors name positions in the file.
    explicit ByteReader(std::span<const std::uint8_t> data, std::uint64_t baseOffset = 0)
        : data_(data), base_(baseOffset) {}

    std::uint64_t position() const { return pos_; }
    std::uint64_t remaining() const { return data_.size() - pos_; }
    std::uint64_t size() const { return data_.size(); }
    std::uint64_t fileOffset() const { return base_ + pos_; }

    Expected<std::uint8_t> u8() { return take<std::uint8_t>(); }
    Expected<std::uint16_t> u16le() { return take<std::uint16_t>(); }
    Expected<std::uint32_t> u32le() { return take<std::uint32_t>(); }
    Expected<std::uint64_t> u64le() { return take<std::uint64_t>(); }
    // An identifier or offset of the file's width: 4 bytes (ANSI) or 8 (Unicode).
    Expected<std::uint64_t> uintle(unsigned width) {
        if (width == 4) {
            auto v = u32le();
            if (!v)
                return v.error();
            return std::uint64_t{*v};
        }
        return u64le();
    }

    Expected<std::span<const std::uint8_t>> bytes(std::uint64_t n) {
        if (n > remaining())
            return shortBy(n);
        auto out = data_.subspan(pos_, n);
        pos_ += n;
        return out;
    }
    Expected<void> skip(std::uint64_t n) {
        if (n > remaining())
            return shortBy(n);
        pos_ += n;
        return {};
    }
    Expected<void> seek(std::uint64_t pos) {
        if (pos > data_.size())
            return ParseError{ErrorCode::OutOfRange, base_ + pos, pos, data_.size()};
        pos_ = pos;
        return {};
    }

    // Reads at an absolute position without moving.
    template <class T>
    Expected<T> peekAt(std::uint64_t pos) const {
        if (auto v = readLeAt<T>(data_, pos))
            return *v;
        return ParseError{ErrorCode::ShortBuffer, base_ + pos, sizeof(T), data_.size()};
    }

  private:
    template <class T>
    Expected<T> take() {
        if (sizeof(T) > remaining())
            return shortBy(sizeof(T));
        T v = loadLe<T>(data_.data() + pos_);
        pos_ += sizeof(T);
        return v;
    }
    ParseError shortBy(std::uint64_t wanted) const {
        return ParseError{ErrorCode::ShortBuffer, base_ + pos_, wanted, remaining()};
    }

    std::span<const std::uint8_t> data_;
    std::uint64_t base_;
    std::uint64_t pos_ = 0;
};

// Reads a fixed record field by field and is checked once at the end: the first failure sticks,
// later reads return 0 and do not move.
class FieldCursor {
  public:
    FieldCursor(std::span<const std::uint8_t> data, std::uint64_t baseOffset = 0)
        : reader_(data, baseOffset) {}

    std::uint8_t u8() { return failed_ ? 0 : get(reader_.u8()); }
    std::uint16_t u16le() { return failed_ ? 0 : get(reader_.u16le()); }
    std::uint32_t u32le() { return failed_ ? 0 : get(reader_.u32le()); }
    std::uint64_t u64le() { return failed_ ? 0 : get(reader_.u64le()); }
    std::uint64_t uintle(unsigned width) { return failed_ ? 0 : get(reader_.uintle(width)); }
    void skip(std::uint64_t n) {
        if (failed_)
            return;
        if (auto r = reader_.skip(n); !r)
            fail(r.error());
    }

    bool ok() const { return !failed_; }
    const ParseError& error() const { return error_; }
    std::uint64_t position() const { return reader_.position(); }

  private:
    template <class T>
    T get(Expected<T> v) {
        if (!v) {
            fail(v.error());
            return 0;
        }
        return *v;
    }
    void fail(const ParseError& e) {
        failed_ = true;
        error_ = e;
    }

    ByteReader reader_;
    ParseError error_{};
    bool failed_ = false;
};

}  // namespace velmarq::pst

/*
 * Turns property values into the 16-byte entries of a property table and the named streams that go
 * with them. appendProperty picks the layout by the value's type: fixed-size values sit in the
 * entry itself, while texts, binaries and lists leave a size there and put their content in
 * out.values. All the functions append to the PropertyStreams they are given, so entries keep the
 * order of the calls; writing the streams to a file is left to the caller.
 */
#include "store/msg/msg_properties.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "store/model/utf.h"

namespace velmarq::store::msg {

namespace {

constexpr std::uint32_t kFlags = kPropReadable | kPropWritable;

// Writes the first 8 bytes of an entry; the caller must add exactly 8 more, or every later entry
// is misplaced.
void appendEntryHead(Bytes& out, PropTag tag) {
    appendLe32(out, tag);
    appendLe32(out, kFlags);
}

// A fixed-size value: its bytes in the entry, zero-padded to 8.
void appendFixed(PropertyStreams& out, PropTag tag, std::uint64_t bits) {
    appendEntryHead(out.entries, tag);
    appendLe64(out.entries, bits);
}

// A value in a stream of its own: the entry holds its size.
void appendStream(PropertyStreams& out, PropTag tag, SharedBytes bytes, std::uint32_t sizeExtra) {
    appendEntryHead(out.entries, tag);
    // sizeExtra counts bytes that the stream does not hold: the text "Hi" is stored as 4 bytes,
    // but its entry says 6. The size is taken here because the bytes are moved away below.
    appendLe32(out.entries, static_cast<std::uint32_t>(bytes.size()) + sizeExtra);
    appendLe32(out.entries, 0);
    out.values.push_back({valueStreamName(tag), std::move(bytes), {}});
}

}  // namespace

void appendSharedProperty(PropertyStreams& out, PropTag tag, SharedBytes bytes) {
    appendStream(out, tag, std::move(bytes), 0);
}

void appendFileProperty(PropertyStreams& out, PropTag tag, const std::filesystem::path& file,
                        std::uint64_t size) {
    appendEntryHead(out.entries, tag);
    // A size beyond 32 bits is held at UINT32_MAX instead of wrapping, which would turn 5 GiB into
    // 1 GiB.
    appendLe32(out.entries, static_cast<std::uint32_t>(std::min<std::uint64_t>(size, UINT32_MAX)));
    appendLe32(out.entries, 0);
    out.values.push_back({valueStreamName(tag), {}, file});
}

namespace {

Bytes utf16(const std::string& text) {
    Bytes bytes;
    utf::appendUtf16Le(bytes, text);
    return bytes;
}

// Index 10 gives the suffix "-0000000A". The whole name has 20 + 9 = 29 characters, within the 31
// a compound file allows.
std::string elementStreamName(PropTag tag, std::size_t index) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%08X", static_cast<unsigned>(index));
    return valueStreamName(tag) + suffix;
}

// Multi-valued texts and binaries: a lengths stream, then one stream per value. Texts carry
// their terminator in their streams and lengths; binary lengths are followed by 4 reserved bytes.
template <class T, class Encode>
void appendVariableList(PropertyStreams& out, PropTag tag, const std::vector<T>& items,
                        Encode encode, bool binary) {
    Bytes lengths;
    std::vector<ValueStream> elements;
    for (std::size_t i = 0; i < items.size(); ++i) {
        Bytes bytes = encode(items[i]);
        appendLe32(lengths, static_cast<std::uint32_t>(bytes.size()));
        if (binary)
            appendLe32(lengths, 0);
        elements.push_back({elementStreamName(tag, i), std::move(bytes), {}});
    }
    // The elements wait in their own vector so that the lengths stream precedes them in
    // out.values. The entry holds the size of the lengths stream, not of the content: 12 for three
    // texts, 24 for three binaries, 0 for an empty list.
    appendStream(out, tag, std::move(lengths), 0);
    for (auto& element : elements)
        out.values.push_back(std::move(element));
}

template <class T>
Bytes concatenate(const std::vector<T>& items) {
    Bytes bytes;
    for (const T v : items) {
        if constexpr (sizeof(T) == 4)
            appendLe32(bytes, static_cast<std::uint32_t>(v));
        else
            appendLe64(bytes, static_cast<std::uint64_t>(v));
    }
    return bytes;
}

}  // namespace

void appendLe16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void appendLe32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void appendLe64(Bytes& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::string valueStreamName(PropTag tag) {
    char name[32];
    std::snprintf(name, sizeof name, "__substg1.0_%08X", static_cast<unsigned>(tag));
    return name;
}

void appendObjectEntry(PropertyStreams& out, PropTag tag) {
    appendEntryHead(out.entries, tag);
    // Stands in the size field for an object, which gets no stream in out.values.
    appendLe32(out.entries, 0xFFFFFFFF);
    appendLe32(out.entries, 0);
}

void appendProperty(PropertyStreams& out, PropTag tag, const PropValue& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                appendStream(out, tag, utf16(v), 2);
            } else if constexpr (std::is_same_v<T, std::int16_t>) {
                // Going through the unsigned type of the same width stops sign extension: -2
                // becomes FE FF and six zero bytes.
                appendFixed(out, tag, static_cast<std::uint16_t>(v));
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                appendFixed(out, tag, static_cast<std::uint32_t>(v));
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                appendFixed(out, tag, static_cast<std::uint64_t>(v));
            } else if constexpr (std::is_same_v<T, bool>) {
                appendFixed(out, tag, v ? 1 : 0);
            } else if constexpr (std::is_same_v<T, double>) {
                appendFixed(out, tag, std::bit_cast<std::uint64_t>(v));
            } else if constexpr (std::is_same_v<T, FileTime>) {
                appendFixed(out, tag, v.ticks);
            } else if constexpr (std::is_same_v<T, Bytes>) {
                appendStream(out, tag, v, 0);
            } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                appendVariableList(
                    out, tag, v,
                    [](const std::string& s) {
                        Bytes bytes = utf16(s);
                        appendLe16(bytes, 0);
                        return bytes;
                    },
                    false);
            } else if constexpr (std::is_same_v<T, std::vector<Bytes>>) {
                appendVariableList(
                    out, tag, v, [](const Bytes& b) { return b; }, true);
            } else {
                // Takes every alternative not named above, so a type newly added to PropValue
                // lands here unless it gets its own branch.
                appendStream(out, tag, concatenate(v), 0);
            }
        },
        value);
}

}  // namespace velmarq::store::msg

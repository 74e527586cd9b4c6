// One object's properties as an MSG file stores them: the 16-byte entries of its property stream
// and the value streams beside it (variable-size values and multi-valued ones).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "store/model/prop_value.h"
#include "store/model/shared_bytes.h"

namespace velmarq::store::msg {

struct ValueStream {
    std::string name;
    SharedBytes bytes;  // an attachment's content is the message's own buffer, not a copy
    // Non-empty: the stream's bytes are this file's, copied in pieces as the stream is written.
    std::filesystem::path file;
};

struct PropertyStreams {
    Bytes entries;  // without the header, which depends on the kind of object
    std::vector<ValueStream> values;
};

inline constexpr std::uint32_t kPropReadable = 0x2;
inline constexpr std::uint32_t kPropWritable = 0x4;

// "__substg1.0_0037001F": the tag in upper-case hex.
std::string valueStreamName(PropTag tag);

// Adds the property: fixed-size values go into the entry, the rest into their streams. The tag's
// type decides the encoding; the value is of that type (the model keeps it so).
void appendProperty(PropertyStreams& out, PropTag tag, const PropValue& value);

// Adds a binary property whose value is held elsewhere (an attachment's content): its stream
// writes those bytes, which are not copied.
void appendSharedProperty(PropertyStreams& out, PropTag tag, SharedBytes bytes);

// Adds a binary property whose value is the whole of a file of that size, read only when the
// stream is written.
void appendFileProperty(PropertyStreams& out, PropTag tag, const std::filesystem::path& file,
                        std::uint64_t size);

// The entry of an embedded message object (its storage sits beside the entries).
void appendObjectEntry(PropertyStreams& out, PropTag tag);

void appendLe16(Bytes& out, std::uint16_t v);
void appendLe32(Bytes& out, std::uint32_t v);
void appendLe64(Bytes& out, std::uint64_t v);

}  // namespace velmarq::store::msg

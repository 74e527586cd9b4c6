#include "store/pst/prop_bytes.h"

#include <bit>
#include <cstring>

#include "store/model/utf.h"

namespace velmarq::store {

namespace {

template <class T>
void appendLe(std::vector<std::uint8_t>& out, T value) {
    using U = std::make_unsigned_t<T>;
    const U bits = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// Variable-size multi-valued layout: count, one offset per value from the start, the values.
template <class Item, class Encode>
std::vector<std::uint8_t> variableList(const std::vector<Item>& items, Encode encode) {
    std::vector<std::uint8_t> out;
    appendLe<std::uint32_t>(out, static_cast<std::uint32_t>(items.size()));
    out.resize(4 + 4 * items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto at = static_cast<std::uint32_t>(out.size());
        std::memcpy(out.data() + 4 + 4 * i, &at, 4);  // the value's offset, little-endian
        encode(out, items[i]);
    }
    return out;
}

}  // namespace

static_assert(std::endian::native == std::endian::little, "offsets are copied as they lie");

std::vector<std::uint8_t> pstValueBytes(const PropValue& value, PropType type) {
    const PropValue v = coerceValue(value, type);
    std::vector<std::uint8_t> out;
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::string>) {
                utf::appendUtf16Le(out, x);
            } else if constexpr (std::is_same_v<T, bool>) {
                out.push_back(x ? 1 : 0);
            } else if constexpr (std::is_same_v<T, double>) {
                appendLe(out, std::bit_cast<std::uint64_t>(x));
            } else if constexpr (std::is_same_v<T, FileTime>) {
                appendLe(out, x.ticks);
            } else if constexpr (std::is_same_v<T, Bytes>) {
                out = x;
            } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                out = variableList(x,
                                   [](auto& o, const std::string& s) { utf::appendUtf16Le(o, s); });
            } else if constexpr (std::is_same_v<T, std::vector<Bytes>>) {
                out = variableList(
                    x, [](auto& o, const Bytes& b) { o.insert(o.end(), b.begin(), b.end()); });
            } else if constexpr (std::is_same_v<T, std::vector<std::int32_t>> ||
                                 std::is_same_v<T, std::vector<std::int64_t>>) {
                for (const auto item : x)
                    appendLe(out, item);
            } else {
                appendLe(out, x);
            }
        },
        v);
    return out;
}

}  // namespace velmarq::store

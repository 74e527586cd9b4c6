#include "store/model/prop_value.h"

#include <cstdio>
#include <limits>
#include <optional>

#include "store/model/store_error.h"

namespace velmarq::store {
namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

std::optional<std::int64_t> integerOf(const PropValue& value) {
    if (const auto* v = std::get_if<std::int16_t>(&value))
        return *v;
    if (const auto* v = std::get_if<std::int32_t>(&value))
        return *v;
    if (const auto* v = std::get_if<std::int64_t>(&value))
        return *v;
    if (const auto* v = std::get_if<bool>(&value))
        return *v ? 1 : 0;
    return std::nullopt;
}

template <class T>
std::optional<PropValue> narrowed(std::optional<std::int64_t> n) {
    if (!n || *n < std::numeric_limits<T>::min() || *n > std::numeric_limits<T>::max())
        return std::nullopt;
    return PropValue{static_cast<T>(*n)};
}

template <class T>
std::optional<PropValue> exactly(const PropValue& value) {
    if (const auto* v = std::get_if<T>(&value))
        return PropValue{*v};
    return std::nullopt;
}

}  // namespace

std::optional<PropValue> tryCoerceValue(const PropValue& value, PropType type) {
    switch (storedType(type)) {
        case PT_UNICODE:
            return exactly<std::string>(value);
        case PT_I2:
            return narrowed<std::int16_t>(integerOf(value));
        case PT_LONG:
            return narrowed<std::int32_t>(integerOf(value));
        case PT_I8:
            return narrowed<std::int64_t>(integerOf(value));
        case PT_BOOLEAN:
            if (const auto n = integerOf(value))
                return PropValue{*n != 0};
            return std::nullopt;
        case PT_DOUBLE:
            if (const auto* d = std::get_if<double>(&value))
                return PropValue{*d};
            if (const auto n = integerOf(value); n && !std::holds_alternative<bool>(value))
                return PropValue{static_cast<double>(*n)};
            return std::nullopt;
        case PT_SYSTIME:
            return exactly<FileTime>(value);
        case PT_BINARY:
            return exactly<Bytes>(value);
        case PT_CLSID:
            if (const auto* b = std::get_if<Bytes>(&value); b && b->size() == 16)
                return PropValue{*b};
            return std::nullopt;
        case PT_MV_UNICODE:
            return exactly<std::vector<std::string>>(value);
        case PT_MV_LONG:
            return exactly<std::vector<std::int32_t>>(value);
        case PT_MV_I8:
            if (const auto* v = std::get_if<std::vector<std::int32_t>>(&value))
                return PropValue{std::vector<std::int64_t>(v->begin(), v->end())};
            return exactly<std::vector<std::int64_t>>(value);
        case PT_MV_BINARY:
            return exactly<std::vector<Bytes>>(value);
        default:
            return std::nullopt;
    }
}

namespace {

std::string hexBytes(const Bytes& bytes) {
    std::string text;
    char digits[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, text.empty() ? "%02x" : " %02x", b);
        text += digits;
    }
    return text;
}

template <class T, class F>
std::string listOf(const std::vector<T>& items, F render) {
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i ? ", " : "") + render(items[i]);
    return text + "]";
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

PropType naturalType(const PropValue& value) {
    static constexpr PropType kTypes[] = {PT_UNICODE,    PT_I2,      PT_LONG,    PT_I8,
                                          PT_BOOLEAN,    PT_DOUBLE,  PT_SYSTIME, PT_BINARY,
                                          PT_MV_UNICODE, PT_MV_LONG, PT_MV_I8,   PT_MV_BINARY};
    static_assert(std::size(kTypes) == std::variant_size_v<PropValue>);
    return kTypes[value.index()];
}

PropValue coerceValue(const PropValue& value, PropType type) {
    if (auto coerced = tryCoerceValue(value, type))
        return std::move(*coerced);
    char typeText[8];
    std::snprintf(typeText, sizeof typeText, "0x%04X", type);
    throw StoreError(StoreErrorCode::TypeMismatch,
                     describeValue(value) + " does not fit type " + typeText);
}

std::string describeValue(const PropValue& value) {
    const auto number = [](auto n) { return std::to_string(n); };
    return std::visit(
        Overloaded{
            [](const std::string& s) { return "text " + quoted(s); },
            [](std::int16_t v) { return "i16 " + std::to_string(v); },
            [](std::int32_t v) { return "i32 " + std::to_string(v); },
            [](std::int64_t v) { return "i64 " + std::to_string(v); },
            [](bool v) { return std::string(v ? "bool true" : "bool false"); },
            [](double v) {
                char text[40];
                std::snprintf(text, sizeof text, "double %.17g", v);
                return std::string(text);
            },
            [](const FileTime& t) { return "time " + t.isoText(); },
            [](const Bytes& b) { return "bytes " + hexBytes(b); },
            [](const std::vector<std::string>& v) { return "mv-text " + listOf(v, quoted); },
            [&](const std::vector<std::int32_t>& v) { return "mv-i32 " + listOf(v, number); },
            [&](const std::vector<std::int64_t>& v) { return "mv-i64 " + listOf(v, number); },
            [](const std::vector<Bytes>& v) { return "mv-bytes " + listOf(v, hexBytes); },
        },
        value);
}

std::string tagText(PropTag tag) {
    char text[12];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(tag));
    return text;
}

}  // namespace velmarq::store

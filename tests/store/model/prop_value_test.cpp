#include "store/model/prop_value.h"

#include <gtest/gtest.h>

#include "store/model/store_error.h"

namespace velmarq::store {
namespace {

struct CoerceCase {
    const char* what;
    PropValue given;
    PropType type;
    PropValue stored;
};

// What a put of each kind of value under each type keeps.
TEST(PropValue, CoercesWhatFitsTheType) {
    const CoerceCase cases[] = {
        {"8-bit text type keeps text", std::string("abc"), PT_STRING8, std::string("abc")},
        {"unicode text", std::string("\xC3\xA9t\xC3\xA9"), PT_UNICODE,
         std::string("\xC3\xA9t\xC3\xA9")},
        {"i16 widens to long", std::int16_t{-2}, PT_LONG, std::int32_t{-2}},
        {"long narrows to i16 when it fits", std::int32_t{300}, PT_I2, std::int16_t{300}},
        {"bool as long", true, PT_LONG, std::int32_t{1}},
        {"i16 1 as boolean", std::int16_t{1}, PT_BOOLEAN, true},
        {"long 0 as boolean", std::int32_t{0}, PT_BOOLEAN, false},
        {"long as double", std::int32_t{3}, PT_DOUBLE, 3.0},
        {"long widens to i8", std::int32_t{-5}, PT_I8, std::int64_t{-5}},
        {"time", FileTime{42}, PT_SYSTIME, FileTime{42}},
        {"bytes", Bytes{1, 2}, PT_BINARY, Bytes{1, 2}},
        {"16 bytes as clsid", Bytes(16, 7), PT_CLSID, Bytes(16, 7)},
        {"mv text under 8-bit mv type", std::vector<std::string>{"a", "b"}, PT_MV_STRING8,
         std::vector<std::string>{"a", "b"}},
        {"mv long widens to mv i8", std::vector<std::int32_t>{1, -1}, PT_MV_I8,
         std::vector<std::int64_t>{1, -1}},
        {"mv binary", std::vector<Bytes>{{1}, {}}, PT_MV_BINARY, std::vector<Bytes>{{1}, {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(coerceValue(c.given, c.type), c.stored) << c.what;
}

TEST(PropValue, RefusesWhatDoesNotFit) {
    const std::pair<PropValue, PropType> cases[] = {
        {std::string("1"), PT_LONG},
        {std::int32_t{1}, PT_UNICODE},
        {std::int32_t{70000}, PT_I2},
        {std::int64_t{1} << 40, PT_LONG},
        {true, PT_DOUBLE},
        {Bytes{1}, PT_SYSTIME},
        {Bytes(15, 0), PT_CLSID},
        {std::string("x"), PT_MV_UNICODE},
        {std::int32_t{1}, PT_UNSPECIFIED},
        {std::int32_t{1}, 0x000D /* PT_OBJECT */},
    };
    for (const auto& [value, type] : cases) {
        try {
            coerceValue(value, type);
            ADD_FAILURE() << describeValue(value) << " accepted for " << type;
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), StoreErrorCode::TypeMismatch) << e.what();
        }
    }
}

// Literals pick the alternative a reader expects.
TEST(PropValue, LiteralsAndNaturalTypes) {
    EXPECT_EQ(naturalType(PropValue{"text"}), PT_UNICODE);
    EXPECT_EQ(naturalType(PropValue{7}), PT_LONG);
    EXPECT_EQ(naturalType(PropValue{true}), PT_BOOLEAN);
    EXPECT_EQ(naturalType(PropValue{0.5}), PT_DOUBLE);
    EXPECT_EQ(naturalType(PropValue{std::int64_t{7}}), PT_I8);
    EXPECT_EQ(naturalType(PropValue{std::vector<Bytes>{}}), PT_MV_BINARY);
}

TEST(PropValue, Describes) {
    EXPECT_EQ(describeValue(PropValue{"Re: x"}), "text \"Re: x\"");
    EXPECT_EQ(describeValue(PropValue{7}), "i32 7");
    EXPECT_EQ(describeValue(PropValue{std::int16_t{-1}}), "i16 -1");
    EXPECT_EQ(describeValue(PropValue{false}), "bool false");
    EXPECT_EQ(describeValue(PropValue{Bytes{0x01, 0xAB}}), "bytes 01 ab");
    EXPECT_EQ(describeValue(PropValue{std::vector<std::string>{"a", "b"}}),
              "mv-text [\"a\", \"b\"]");
    EXPECT_EQ(describeValue(PropValue{std::vector<std::int32_t>{1, 2}}), "mv-i32 [1, 2]");
    EXPECT_EQ(describeValue(PropValue{FileTime::fromUtc(1969, 7, 20, 20, 17, 40)}),
              "time 1969-07-20T20:17:40Z");
    EXPECT_EQ(tagText(0x0037001F), "0x0037001F");
}

}  // namespace
}  // namespace velmarq::store

#include "store/model/named_prop.h"

#include <gtest/gtest.h>

#include "store/model/store_error.h"

namespace velmarq::store {
namespace {

TEST(Guid, TextAndBytesOfTheWellKnownSets) {
    const std::pair<Guid, const char*> sets[] = {
        {PSETID_Common, "{00062008-0000-0000-C000-000000000046}"},
        {PSETID_Appointment, "{00062002-0000-0000-C000-000000000046}"},
        {PSETID_Task, "{00062003-0000-0000-C000-000000000046}"},
        {PSETID_Address, "{00062004-0000-0000-C000-000000000046}"},
        {PSETID_Log, "{0006200A-0000-0000-C000-000000000046}"},
        {PSETID_Note, "{0006200E-0000-0000-C000-000000000046}"},
        {PS_PUBLIC_STRINGS, "{00020329-0000-0000-C000-000000000046}"},
    };
    for (const auto& [guid, text] : sets) {
        EXPECT_EQ(guid.text(), text);
        EXPECT_EQ(Guid::parse(text), guid) << text;
    }
    // Data1 to Data3 are little-endian on disk.
    const auto bytes = PSETID_Common.bytes();
    const std::array<std::uint8_t, 16> expected{0x08, 0x20, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(Guid::fromBytes(bytes), PSETID_Common);
}

TEST(Guid, ParsesLowerCaseWithoutBracesAndRefusesMalformedText) {
    EXPECT_EQ(Guid::parse("0006200a-0000-0000-c000-000000000046"), PSETID_Log);
    for (const char* bad :
         {"", "{00062008-0000-0000-C000-00000000004}", "{00062008-0000-0000-C000x000000000046}",
          "{00062008-0000-0000-C000-00000000004G}", "(00062008-0000-0000-C000-000000000046)"})
        EXPECT_FALSE(Guid::parse(bad)) << bad;
}

TEST(NameRegistry, NumbersKeysFrom0x8000InTheOrderAsked) {
    NameRegistry registry;
    const auto smartNoAttach = NamedPropKey::lid(PSETID_Common, 0x8514);
    const auto keywords = NamedPropKey::string(PS_PUBLIC_STRINGS, "Keywords");
    const auto sameLidOtherSet = NamedPropKey::lid(PSETID_Address, 0x8514);
    EXPECT_EQ(registry.idFor(smartNoAttach), 0x8000);
    EXPECT_EQ(registry.idFor(keywords), 0x8001);
    EXPECT_EQ(registry.idFor(sameLidOtherSet), 0x8002);
    EXPECT_EQ(registry.idFor(smartNoAttach), 0x8000) << "asked again";
    EXPECT_EQ(registry.idFor(NamedPropKey::string(PS_PUBLIC_STRINGS, "keywords")), 0x8003)
        << "string names are case-sensitive";
    ASSERT_NE(registry.keyOf(0x8001), nullptr);
    EXPECT_EQ(*registry.keyOf(0x8001), keywords);
    EXPECT_EQ(registry.keyOf(0x8004), nullptr);
    EXPECT_EQ(registry.keyOf(0x0037), nullptr);
    EXPECT_EQ(registry.keys().size(), 4u);
    EXPECT_EQ(keywords.text(), "{00020329-0000-0000-C000-000000000046}/\"Keywords\"");
    EXPECT_EQ(smartNoAttach.text(), "{00062008-0000-0000-C000-000000000046}/0x8514");
}

TEST(NameRegistry, ReportsAFullMap) {
    NameRegistry registry;
    for (std::uint32_t lid = 0; lid < 0xFFFF - kFirstNamedId; ++lid)
        registry.idFor(NamedPropKey::lid(PSETID_Common, lid));
    EXPECT_EQ(registry.find(NamedPropKey::lid(PSETID_Common, 0x7FFE)), PropId{0xFFFE});
    try {
        registry.idFor(NamedPropKey::lid(PSETID_Task, 1));
        ADD_FAILURE() << "a 0x8000th name was given an id";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), StoreErrorCode::NameMapFull);
    }
}

}  // namespace
}  // namespace velmarq::store

#include "pst/ltp/property_types.h"

#include <algorithm>
#include <array>

namespace velmarq::pst {

namespace {

// [MS-OXCDATA] property types. Sorted by type for the lookup below. Values of 4 bytes or fewer sit
// in dwValueHnid; everything else is reached through an HNID in a property context, while a table
// keeps the 8-byte ones in the row itself.
constexpr std::array kTypes{
    PropertyTypeInfo{0x0002, ValueStorage::Inline, 2, "PT_SHORT"},
    PropertyTypeInfo{0x0003, ValueStorage::Inline, 4, "PT_LONG"},
    PropertyTypeInfo{0x0004, ValueStorage::Inline, 4, "PT_FLOAT"},
    PropertyTypeInfo{0x0005, ValueStorage::Fixed8, 8, "PT_DOUBLE"},
    PropertyTypeInfo{0x0006, ValueStorage::Fixed8, 8, "PT_CURRENCY"},
    PropertyTypeInfo{0x0007, ValueStorage::Fixed8, 8, "PT_APPTIME"},
    PropertyTypeInfo{0x000A, ValueStorage::Inline, 4, "PT_ERROR"},
    PropertyTypeInfo{0x000B, ValueStorage::Inline, 1, "PT_BOOLEAN"},
    PropertyTypeInfo{0x000D, ValueStorage::Reference, 0, "PT_OBJECT"},
    PropertyTypeInfo{0x0014, ValueStorage::Fixed8, 8, "PT_I8"},
    PropertyTypeInfo{0x001E, ValueStorage::Reference, 0, "PT_STRING8"},
    PropertyTypeInfo{0x001F, ValueStorage::Reference, 0, "PT_UNICODE"},
    PropertyTypeInfo{0x0040, ValueStorage::Fixed8, 8, "PT_SYSTIME"},
    PropertyTypeInfo{0x0048, ValueStorage::Reference, 16, "PT_CLSID"},
    PropertyTypeInfo{0x00FB, ValueStorage::Reference, 0, "PT_SVREID"},
    PropertyTypeInfo{0x00FD, ValueStorage::Reference, 0, "PT_SRESTRICT"},
    PropertyTypeInfo{0x00FE, ValueStorage::Reference, 0, "PT_ACTIONS"},
    PropertyTypeInfo{0x0102, ValueStorage::Reference, 0, "PT_BINARY"},
    PropertyTypeInfo{0x1002, ValueStorage::Reference, 0, "PT_MV_SHORT"},
    PropertyTypeInfo{0x1003, ValueStorage::Reference, 0, "PT_MV_LONG"},
    PropertyTypeInfo{0x1004, ValueStorage::Reference, 0, "PT_MV_FLOAT"},
    PropertyTypeInfo{0x1005, ValueStorage::Reference, 0, "PT_MV_DOUBLE"},
    PropertyTypeInfo{0x1006, ValueStorage::Reference, 0, "PT_MV_CURRENCY"},
    PropertyTypeInfo{0x1007, ValueStorage::Reference, 0, "PT_MV_APPTIME"},
    PropertyTypeInfo{0x1014, ValueStorage::Reference, 0, "PT_MV_I8"},
    PropertyTypeInfo{0x101E, ValueStorage::Reference, 0, "PT_MV_STRING8"},
    PropertyTypeInfo{0x101F, ValueStorage::Reference, 0, "PT_MV_UNICODE"},
    PropertyTypeInfo{0x1040, ValueStorage::Reference, 0, "PT_MV_SYSTIME"},
    PropertyTypeInfo{0x1048, ValueStorage::Reference, 0, "PT_MV_CLSID"},
    PropertyTypeInfo{0x1102, ValueStorage::Reference, 0, "PT_MV_BINARY"},
};

static_assert(std::is_sorted(kTypes.begin(), kTypes.end(),
                             [](const auto& a, const auto& b) { return a.type < b.type; }));

}  // namespace

const PropertyTypeInfo& propertyTypeInfo(std::uint16_t type) {
    static constexpr PropertyTypeInfo kUnknown{0, ValueStorage::Unknown, 0, "unknown"};
    const auto it =
        std::lower_bound(kTypes.begin(), kTypes.end(), type,
                         [](const auto& info, std::uint16_t t) { return info.type < t; });
    return it != kTypes.end() && it->type == type ? *it : kUnknown;
}

}  // namespace velmarq::pst

// The named properties the model itself sets ([MS-OXPROPS] canonical names).
#pragma once

#include "store/model/property_target.h"

namespace velmarq::store {

inline constexpr PropertyTarget PidLidReminderTime = namedTarget(PSETID_Common, 0x8502, PT_SYSTIME);
inline constexpr PropertyTarget PidLidReminderSet = namedTarget(PSETID_Common, 0x8503, PT_BOOLEAN);
inline constexpr PropertyTarget PidLidReminderPlaySound =
    namedTarget(PSETID_Common, 0x851E, PT_BOOLEAN);
inline constexpr PropertyTarget PidLidReminderFileParameter =
    namedTarget(PSETID_Common, 0x851F, PT_UNICODE);
inline constexpr PropertyTarget PidLidMileage = namedTarget(PSETID_Common, 0x8534, PT_UNICODE);
inline constexpr PropertyTarget PidLidBilling = namedTarget(PSETID_Common, 0x8535, PT_UNICODE);

inline constexpr PropertyTarget PidLidHasPicture = namedTarget(PSETID_Address, 0x8015, PT_BOOLEAN);
inline constexpr PropertyTarget PidLidDistributionListChecksum =
    namedTarget(PSETID_Address, 0x804C, PT_LONG);
inline constexpr PropertyTarget PidLidDistributionListName =
    namedTarget(PSETID_Address, 0x8053, PT_UNICODE);
inline constexpr PropertyTarget PidLidDistributionListOneOffMembers =
    namedTarget(PSETID_Address, 0x8054, PT_MV_BINARY);
inline constexpr PropertyTarget PidLidDistributionListMembers =
    namedTarget(PSETID_Address, 0x8055, PT_MV_BINARY);

}  // namespace velmarq::store

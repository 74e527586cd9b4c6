// Contact fields: each goes to the canonical tag or PidLid of the source value that the contact
// writer's map puts into it. The business city, postal code, state and street go to the
// PidLidWorkAddress* properties, since the writer puts their own tags itself; the business country
// goes to PidLidWorkAddressCountry and to the plain country tag (0x3A26), which the home country
// leaves alone. 0x600400DA carries the source's LID 0x80A1 unchanged, having no canonical name.

#include "store/model/class_fields.h"

namespace velmarq::store {
namespace {

constexpr PropertyTarget text(PropId id) {
    return fixedTarget(makeTag(id, PT_UNICODE));
}
constexpr PropertyTarget address(std::uint32_t lid) {
    return namedTarget(PSETID_Address, lid, PT_UNICODE);
}

constexpr ClassFieldRow kContactFields[] = {
    {0x60040002, "PidTagWeddingAnniversary", fixedTarget(makeTag(0x3A41, PT_SYSTIME))},
    {0x60040004, "PidTagAssistant", text(0x3A30)},
    {0x60040006, "PidTagAssistantTelephoneNumber", text(0x3A2E)},
    {0x60040008, "PidTagBirthday", fixedTarget(makeTag(0x3A42, PT_SYSTIME))},
    {0x6004000A, "PidTagBusiness2TelephoneNumber", text(0x3A1B)},
    {0x6004000C, "PidLidWorkAddress", address(0x801B)},
    {0x6004000E, "PidLidWorkAddressCity", address(0x8046)},
    {0x60040010, "PidLidWorkAddressCountry", address(0x8049), text(0x3A26)},
    {0x60040012, "PidLidWorkAddressPostalCode", address(0x8048)},
    {0x60040014, "PidTagPostOfficeBox", text(0x3A2B)},
    {0x60040016, "PidLidWorkAddressState", address(0x8047)},
    {0x60040018, "PidLidWorkAddressStreet", address(0x8045)},
    {0x6004001A, "PidTagBusinessFaxNumber", text(0x3A24)},
    {0x6004001C, "PidTagBusinessHomePage", text(0x3A51)},
    {0x6004001E, "PidTagBusinessTelephoneNumber", text(0x3A08)},
    {0x60040022, "PidTagCarTelephoneNumber", text(0x3A1E)},
    {0x6004002B, "PidTagCompanyMainTelephoneNumber", text(0x3A57)},
    {0x6004002D, "PidTagCompanyName", text(0x3A16)},
    {0x6004002F, "PidTagComputerNetworkName", text(0x3A49)},
    {0x60040031, "PidTagCustomerId", text(0x3A4A)},
    {0x60040033, "PidTagDepartmentName", text(0x3A18)},
    {0x60040035, "PidLidEmail1EmailAddress", address(0x8083)},
    {0x60040037, "PidLidEmail1AddressType", address(0x8082)},
    {0x6004003B, "PidLidEmail2EmailAddress", address(0x8093)},
    {0x6004003D, "PidLidEmail2AddressType", address(0x8092)},
    {0x6004003F, "PidLidEmail2DisplayName", address(0x8090)},
    {0x60040043, "PidLidEmail3EmailAddress", address(0x80A3)},
    {0x60040045, "PidLidEmail3AddressType", address(0x80A2)},
    {0x60040047, "PidLidEmail3DisplayName", address(0x80A0)},
    {0x6004004B, "PidTagDisplayName", text(0x3001)},
    {0x6004004D, "PidTagGivenName", text(0x3A06)},
    {0x6004004F, "PidTagFtpSite", text(0x3A4C)},
    {0x60040051, "PidLidFileUnder", address(0x8005)},
    {0x60040054, "PidTagGender", fixedTarget(makeTag(0x3A4D, PT_I2))},
    {0x60040056, "PidTagGovernmentIdNumber", text(0x3A07)},
    {0x60040059, "PidTagHobbies", text(0x3A43)},
    {0x6004005B, "PidTagHome2TelephoneNumber", text(0x3A2F)},
    {0x6004005D, "PidLidHomeAddress", address(0x801A)},
    {0x6004005F, "PidTagHomeAddressCity", text(0x3A59)},
    {0x60040061, "PidTagHomeAddressCountry", text(0x3A5A)},
    {0x60040063, "PidTagHomeAddressPostalCode", text(0x3A5B)},
    {0x60040065, "PidTagHomeAddressPostOfficeBox", text(0x3A5E)},
    {0x60040067, "PidTagHomeAddressStateOrProvince", text(0x3A5C)},
    {0x60040069, "PidTagHomeAddressStreet", text(0x3A5D)},
    {0x6004006B, "PidTagHomeFaxNumber", text(0x3A25)},
    {0x6004006D, "PidTagHomeTelephoneNumber", text(0x3A09)},
    {0x6004006F, "PidLidInstantMessagingAddress", address(0x8062)},
    {0x60040071, "PidTagInitials", text(0x3A0A)},
    {0x60040073, "PidLidFreeBusyLocation", address(0x80D8)},
    {0x60040075, "PidTagIsdnNumber", text(0x3A2D)},
    {0x60040077, "PidTagTitle", text(0x3A17)},
    {0x6004007B, "PidTagLanguage", text(0x3A0C)},
    {0x60040083, "PidTagSurname", text(0x3A11)},
    {0x60040086, "PidTagPostalAddress", text(0x3A15)},
    {0x60040094, "PidTagManagerName", text(0x3A4E)},
    {0x60040096, "PidTagMiddleName", text(0x3A44)},
    {0x60040098, "PidTagMobileTelephoneNumber", text(0x3A1C)},
    {0x6004009E, "PidTagNickname", text(0x3A4F)},
    {0x600400A0, "PidTagOfficeLocation", text(0x3A19)},
    {0x600400A2, "PidTagOrganizationalIdNumber", text(0x3A10)},
    {0x600400A4, "PidLidOtherAddress", address(0x801C)},
    {0x600400A6, "PidTagOtherAddressCity", text(0x3A5F)},
    {0x600400A8, "PidTagOtherAddressCountry", text(0x3A60)},
    {0x600400AA, "PidTagOtherAddressPostalCode", text(0x3A61)},
    {0x600400AC, "PidTagOtherAddressPostOfficeBox", text(0x3A64)},
    {0x600400AE, "PidTagOtherAddressStateOrProvince", text(0x3A62)},
    {0x600400B0, "PidTagOtherAddressStreet", text(0x3A63)},
    {0x600400B2, "PidTagPrimaryFaxNumber", text(0x3A23)},
    {0x600400B4, "PidTagOtherTelephoneNumber", text(0x3A1F)},
    {0x600400B6, "PidTagPagerTelephoneNumber", text(0x3A21)},
    {0x600400B8, "PidTagPersonalHomePage", text(0x3A50)},
    {0x600400BA, "PidTagPrimaryTelephoneNumber", text(0x3A1A)},
    {0x600400BC, "PidTagProfession", text(0x3A46)},
    {0x600400BE, "PidTagRadioTelephoneNumber", text(0x3A1D)},
    {0x600400C0, "PidTagPreferredByName", text(0x3A47)},
    {0x600400C4, "PidTagSpouseName", text(0x3A48)},
    {0x600400C6, "PidTagGeneration", text(0x3A05)},
    {0x600400C8, "PidTagTelexNumber", text(0x3A2C)},
    {0x600400CA, "PidTagDisplayNamePrefix", text(0x3A45)},
    {0x600400CC, "PidTagTelecommunicationsDeviceForDeafTelephoneNumber", text(0x3A4B)},
    {0x600400CE, "PidLidContactUserField1", address(0x804F)},
    {0x600400D0, "PidLidContactUserField2", address(0x8050)},
    {0x600400D2, "PidLidContactUserField3", address(0x8051)},
    {0x600400D4, "PidLidContactUserField4", address(0x8052)},
    {0x600400DA, "PSETID_Address 0x80A1", address(0x80A1)},
    {0x600400E3, "PidLidEmail1DisplayName", address(0x8080)},
};

}  // namespace

std::span<const ClassFieldRow> contactFieldRows() {
    return kContactFields;
}

}  // namespace velmarq::store

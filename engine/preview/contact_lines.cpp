/*
 * Supplies the labelled lines for a contact's text fields, each with a long form for display and a
 * short form. One constant table is turned once into finished format strings, and two orderings,
 * for ANSI sources and for the others, point into that result. The strings are thus shared, and
 * only the sequence differs. Everything is built on first use and then stays unchanged for the
 * rest of the program, so the spans and references handed out remain valid.
 */
#include "engine/preview/contact_lines.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace velmarq::engine {
namespace {

using C = pst::ContactRecord;

// Ties a label to a contact field through a member pointer, so one loop can handle every field.
// The views refer to string literals, which live as long as the program.
struct LabelRow {
    std::optional<std::string> C::*value;
    std::string_view label;
    std::string_view irregularShortForm = {};  // empty: the usual "<label> : %s"
};

// A row's position is its line number, and kAnsiForward and kAnsiAfterLine refer to these numbers.
// Inserting, removing or moving a row therefore means adjusting them, the array size and the
// numbers at the right. With too large a size the rest would be filled with rows that have a null
// member and no label.
constexpr std::array<LabelRow, 81> kRows = {{
    {&C::pszFileUnder, "Fullname"},                                      // 1
    {&C::pszEmail1DisplayName, "Display As1"},                           // 2
    {&C::pszEmail1Address, "Address1"},                                  // 3
    {&C::pszEmail2Address, "Address2"},                                  // 4
    {&C::pszEmail3Address, "Address3"},                                  // 5
    {&C::pszCompanyName, "Company Name"},                                // 6
    {&C::pszAccount, "Account Name"},                                    // 7
    {&C::pszAssistant, "Assistant's Name"},                              // 8
    {&C::pszAssistantTelephoneNumber, "Assistant Phone"},                // 9
    {&C::pszBilling, "Billing Information"},                             // 10
    {&C::pszWorkAddress, "Business Address"},                            // 11
    {&C::pszBusinessAddressCity, "Business Address City"},               // 12
    {&C::pszBusinessAddressCountry, "Business Country"},                 // 13
    {&C::pszBusinessFaxNumber, "Business Fax"},                          // 14
    {&C::pszPrimaryFaxNumber, "Primary Fax"},                            // 15
    {&C::pszBusinessHomePage, "Business Home Page"},                     // 16
    {&C::pszBusinessTelephoneNumber, "Business Phone"},                  // 17
    {&C::pszBusiness2TelephoneNumber, "Business Phone2"},                // 18
    {&C::pszBusinessAddressPostOfficeBox, "Business Address PO Box"},    // 19
    {&C::pszBusinessAddressPostalCode, "Business Address Postal Code"},  // 20
    {&C::pszBusinessAddressStateOrProvince, "Business Address State"},   // 21
    {&C::pszBusinessAddressStreet, "Business Address Street"},           // 22
    {&C::pszCarTelephoneNumber, "Car Phone"},                            // 23
    {&C::pszCompanyMainPhoneNumber, "Company Main Phone"},               // 24
    {&C::pszComputerNetworkName, "Computer Network Name"},               // 25
    {&C::pszCustomerId, "Customer ID", "Customer ID  : %s"},             // 26
    {&C::pszTtyTddPhoneNumber, "TTY/TDD Phone", "TTY/TDD Phone  : %s"},  // 27
    {&C::pszPostalAddress, "Postal Address"},                            // 28
    {&C::pszDepartmentName, "Department"},                               // 29
    {&C::pszFtpSite, "FTP Site"},                                        // 30
    {&C::pszDisplayName, "File As"},                                     // 31
    {&C::pszGovernmentIdNumber, "Government ID"},                        // 32
    {&C::pszHobbies, "Hobbies"},                                         // 33
    {&C::pszHomeAddress, "Home Address"},                                // 34
    {&C::pszHomeAddressCity, "Home Address City"},                       // 35
    {&C::pszHomeAddressCountry, "Home Address Country"},                 // 36
    {&C::pszHomeFaxNumber, "Home Fax"},                                  // 37
    {&C::pszHomeTelephoneNumber, "Home Phone"},                          // 38
    {&C::pszHome2TelephoneNumber, "Home Phone 2"},                       // 39
    {&C::pszHomeAddressPostOfficeBox, "Home Address PO Box"},            // 40
    {&C::pszHomeAddressPostalCode, "Home Address Postal Code",
     "Home Address Postal Code  : %s"},                                  // 41
    {&C::pszHomeAddressStateOrProvince, "Home Address State"},           // 42
    {&C::pszHomeAddressStreet, "Home Address Street"},                   // 43
    {&C::pszInstantMessagingAddress, "IM Address", "IM Address  : %s"},  // 44
    {&C::pszLid80A1, "Doc Company Name"},                                // 45
    {&C::pszCallbackTelephoneNumber, "Callback"},                        // 46
    {&C::pszInitials, "Initials", "Initials: %s"},                       // 47
    {&C::pszIsdnNumber, "ISDN"},                                         // 48
    {&C::pszTitle, "Job Title", "Job Title: %s"},                        // 49
    {&C::pszLanguage, "Language", "Language: %s"},                       // 50
    {&C::pszLocation, "Location"},                                       // 51
    {&C::pszManagerName, "Manager's Name"},                              // 52
    {&C::pszMileage, "Mileage"},                                         // 53
    {&C::pszMobileTelephoneNumber, "Mobile Phone"},                      // 54
    {&C::pszOfficeLocation, "Office Location"},                          // 55
    {&C::pszOrganizationalIdNumber, "Organizational ID Number"},         // 56
    {&C::pszOtherAddress, "Other Address"},                              // 57
    {&C::pszOtherAddressCity, "Other Address City"},                     // 58
    {&C::pszOtherAddressCountry, "Other Address Country"},               // 59
    {&C::pszOtherTelephoneNumber, "Other Phone"},                        // 60
    {&C::pszOtherAddressPostOfficeBox, "Other Address PO Box"},          // 61
    {&C::pszOtherAddressPostalCode, "Other Address Postal Code"},        // 62
    {&C::pszOtherAddressStateOrProvince, "Other Address State"},         // 63
    {&C::pszOtherAddressStreet, "Other Address Street"},                 // 64
    {&C::pszPagerTelephoneNumber, "Pager"},                              // 65
    {&C::pszPersonalHomePage, "Personal Home Page"},                     // 66
    {&C::pszPrimaryTelephoneNumber, "Primary Phone"},                    // 67
    {&C::pszProfession, "Profession"},                                   // 68
    {&C::pszRadioTelephoneNumber, "Radio Phone"},                        // 69
    {&C::pszPreferredByName, "Referred By"},                             // 70
    {&C::pszFlagRequest, "Reminder Topic"},                              // 71
    {&C::pszSpouseName, "Spouse/Partner"},                               // 72
    {&C::pszTelexNumber, "Telex"},                                       // 73
    {&C::pszFreeBusyLocation, "Internet Free/Busy Address"},             // 74
    {&C::pszEmail1AddressType, "Address1 Transport"},                    // 75
    {&C::pszEmail2AddressType, "Address2 Transport"},                    // 76
    {&C::pszEmail3AddressType, "Address3 Transport"},                    // 77
    {&C::pszWorkAddressPostalCode, "Abstract1"},                         // 78
    {&C::pszEmail2DisplayName, "E-mail2 Display As"},                    // 79
    {&C::pszEmail3DisplayName, "E-mail3 Display As"},                    // 80
    {&C::pszWorkAddressCountry, "Contact Company"},                      // 81
}};

// Table numbers (from 1) of the lines ANSI files bring forward, in the order they list them,
// right after this line.
constexpr std::size_t kAnsiAfterLine = 5;
// In this order: Company Main Phone, Company Name, Business Phone, Business Phone2. The numbers
// count from 1, so an index into the lines is one less.
constexpr std::array<std::size_t, 4> kAnsiForward = {24, 6, 17, 18};

// The long form is regular for every row; only the short form can be irregular. "Pager" gives "
// Pager : %s\r\n" and "Pager : %s", while "Job Title" gives " Job Title : %s\r\n" and "Job Title:
// %s". The text keeps its %s, to be filled in when a contact is shown.
ContactLine lineOf(const LabelRow& row) {
    const std::string label(row.label);
    return {row.value, " " + label + " : %s\r\n",
            row.irregularShortForm.empty() ? label + " : %s" : std::string(row.irregularShortForm)};
}

// Keeps the table's order, so line n of kRows is element n - 1 here; buildOrder relies on that.
std::vector<ContactLine> buildLines() {
    std::vector<ContactLine> lines;
    for (const LabelRow& row : kRows)
        lines.push_back(lineOf(row));
    return lines;
}

std::vector<const ContactLine*> buildOrder(bool ansiSource) {
    // The call also makes sure the lines exist before pointers to them are taken. That vector is
    // const, so it never reallocates and the pointers stay good.
    const std::span<const ContactLine> lines = ContactLines();
    std::vector<const ContactLine*> order;
    for (std::size_t number = 1; number <= lines.size(); ++number) {
        const bool forward = std::ranges::find(kAnsiForward, number) != kAnsiForward.end();
        // A moved line is left out at its own place; without this it would appear twice for ANSI
        // sources.
        if (!(ansiSource && forward))
            order.push_back(&lines[number - 1]);
        if (ansiSource && number == kAnsiAfterLine)
            for (std::size_t moved : kAnsiForward)
                order.push_back(&lines[moved - 1]);
    }
    return order;
}

}  // namespace

// The static is built on the first call, and the language guarantees that this happens once even
// if several threads call together. The span refers to it and owns nothing.
std::span<const ContactLine> ContactLines() {
    static const std::vector<ContactLine> lines = buildLines();
    return lines;
}

// The subject is not a field of the contact record, so the member pointer is null. A caller has to
// supply the text itself and must not read a contact through this line. It is kept apart from
// ContactLines(), so a loop over those never meets the null pointer.
const ContactLine& ContactSubjectLine() {
    static const ContactLine line = lineOf({nullptr, "Subject"});
    return line;
}

// The first call builds both orders, whichever is asked for; later calls only choose between them.
// The elements are pointers to the lines of ContactLines(), so a line has the same address in both
// orders.
std::span<const ContactLine* const> ContactLinesInOrder(bool ansiSource) {
    static const std::vector<const ContactLine*> table = buildOrder(false);
    static const std::vector<const ContactLine*> ansi = buildOrder(true);
    return ansiSource ? ansi : table;
}

}  // namespace velmarq::engine

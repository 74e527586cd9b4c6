// The contact preview: labelled lines in their order, the seven detail lines, the name, and the
// messages that file the contact in its folder.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/text_form.h"
#include "engine/load/tree_load.h"
#include "engine/preview/contact_lines.h"
#include "engine/preview/contact_preview.h"
#include "pst/index/scan_index.h"
#include "tests/engine/core/fake_node_decoding.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/preview/special_items.h"

namespace velmarq::engine::test {
namespace {

using Field = std::optional<std::string> pst::ContactRecord::*;

// One fixed place for all contacts of this file, so that the handle in the item message and in the
// row can be compared with a known value.
const PlacedItem kPlaced{{3, 0x200024, 7}, true};

// One contact through the preview, with what it sent.
struct Listed {
    explicit Listed(const pst::DecodedItem& item, bool ansiSource = false)
        : fields(BuildContactPreview(item, kPlaced, ansiSource, sink, counters)) {}
    // The order of these members matters. Members are initialised in the order they are declared,
    // and the call that fills fields already writes to the sink and the counters, so both have to
    // stand before it.
    RecordingSink sink;
    JobCounters counters;
    ContactsDetailsData fields;
};

// Copies the fixed set of detail lines into a vector, so that a test can compare them with a plain
// list and a failure prints them all.
std::vector<std::string> details(const ContactsDetailsData& fields) {
    return {fields.strDetails.begin(), fields.strDetails.end()};
}

// The file-under value appears under the label Fullname, and with no other name stored it also
// becomes the contact's name. In the text each line has a leading space and a CRLF; the detail
// lines have neither, and the places left over are empty strings.
TEST(ContactPreview, FileAsAndSubjectGiveTwoLinesAndTwoDetails) {
    pst::DecodedItem item = Contact("Jane Doe");
    item.pContact->pszFileUnder = "Doe, Jane";
    const Listed l(item);

    const std::string text = " Fullname : Doe, Jane\r\n Subject : Jane Doe\r\n";
    EXPECT_EQ(l.fields.strSecondLine, text);
    EXPECT_EQ(l.fields.strName, "Doe, Jane");
    EXPECT_EQ(l.fields.bIsDistList, 0);
    EXPECT_EQ(details(l.fields),
              (std::vector<std::string>{"Fullname : Doe, Jane", "Subject : Jane Doe", "", "", "",
                                        "", ""}));

    // The item message has to come before the row that belongs to it.
    EXPECT_EQ(l.sink.trace, (std::vector<std::string>{"item 9 Jane Doe lf", "row 9 lf"}));
    ASSERT_EQ(l.sink.items.size(), 1u);
    EXPECT_EQ(l.sink.items[0].attachmentCount, 0u);
    EXPECT_EQ(l.sink.items[0].item, kPlaced.handle);
    ASSERT_EQ(l.sink.specialRows.size(), 1u);
    const SpecialItemRowRecord& row = l.sink.specialRows[0];
    EXPECT_EQ(row.item, kPlaced.handle);
    // The text is delivered three times: as the row's own text, inside the row's fields and in the
    // returned fields. All three must be the same.
    EXPECT_EQ(row.strItemText, text);
    ASSERT_TRUE(std::holds_alternative<ContactsDetailsData>(row.fields));
    EXPECT_EQ(std::get<ContactsDetailsData>(row.fields).strSecondLine, text);
    EXPECT_EQ(std::get<ContactsDetailsData>(row.fields).strName, "Doe, Jane");
    EXPECT_EQ(l.counters.contacts.load(), 1u);
    EXPECT_EQ(l.sink.counterMessages, 1u);
}

// Two attachments are present, yet the item message reports 0 for a contact.
TEST(ContactPreview, AttachmentsAreNotCountedInTheItemMessage) {
    pst::DecodedItem item = Contact("Pic");
    item.pAttachments.resize(2);
    const Listed l(item);
    ASSERT_EQ(l.sink.items.size(), 1u);
    EXPECT_EQ(l.sink.items[0].attachmentCount, 0u);
}

// Nine values and the subject give ten lines. The details take the first seven, up to the account
// name; assistant, country and subject appear only in the text. A preview that stopped building
// lines once the details were full would lose those three.
TEST(ContactPreview, OnlySevenDetailLinesButEveryLineInTheText) {
    pst::DecodedItem item = Contact("Subj");
    const std::vector<std::pair<Field, std::string>> values = {
        {&pst::ContactRecord::pszFileUnder, "F"},
        {&pst::ContactRecord::pszEmail1DisplayName, "D1"},
        {&pst::ContactRecord::pszEmail1Address, "a1@x"},
        {&pst::ContactRecord::pszEmail2Address, "a2@x"},
        {&pst::ContactRecord::pszEmail3Address, "a3@x"},
        {&pst::ContactRecord::pszCompanyName, "Co"},
        {&pst::ContactRecord::pszAccount, "Acc"},
        {&pst::ContactRecord::pszAssistant, "Asst"},
        {&pst::ContactRecord::pszWorkAddressCountry, "Last"},
    };
    // Each entry names a member of the contact record, so the loop can set any text field without
    // a branch of its own.
    for (const auto& [field, value] : values)
        (*item.pContact).*field = value;
    const Listed l(item);

    EXPECT_EQ(details(l.fields),
              (std::vector<std::string>{"Fullname : F", "Display As1 : D1", "Address1 : a1@x",
                                        "Address2 : a2@x", "Address3 : a3@x", "Company Name : Co",
                                        "Account Name : Acc"}));
    EXPECT_EQ(l.fields.strSecondLine,
              " Fullname : F\r\n Display As1 : D1\r\n Address1 : a1@x\r\n Address2 : a2@x\r\n"
              " Address3 : a3@x\r\n Company Name : Co\r\n Account Name : Acc\r\n"
              " Assistant's Name : Asst\r\n Contact Company : Last\r\n Subject : Subj\r\n");
}

// The last member has a default, so that cases without an item display name can leave it out. It
// stands after the expected name for that reason, which is easy to misread in the list below: the
// final two strings are first the expected name, then the item's.
struct NameCase {
    const char* what;
    std::optional<std::string> given, surname, display, fileAs;
    std::string expected;
    // The item's display name, which a Unicode file keeps without the contact's copy.
    std::optional<std::string> itemDisplay = std::nullopt;
};

class ContactName : public ::testing::TestWithParam<NameCase> {};

// All five sources are assigned in each case, unset ones included, so nothing that Contact may
// have filled in can decide the name.
TEST_P(ContactName, FollowsThePrecedence) {
    const NameCase& c = GetParam();
    pst::DecodedItem item = Contact("S");
    item.pContact->pszGivenName = c.given;
    item.pContact->pszSurname = c.surname;
    item.pContact->pszDisplayName = c.display;
    item.pContact->pszFileUnder = c.fileAs;
    item.pszDisplayName = c.itemDisplay;
    EXPECT_EQ(Listed(item).fields.strName, c.expected);
}

// Given name comes first, then surname, then a display name, then file-as. Each case drops the
// sources ahead of the one it tests: without a given name, Lee is chosen although Ann Lee and
// "Lee, Ann" are stored. Empty strings are passed over like unset ones, so "" and Lee give Lee.
// The item's own display name ranks above file-as and below the given name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContactName,
    ::testing::Values(
        NameCase{"All", "Ann", "Lee", "Ann Lee", "Lee, Ann", "Ann"},
        NameCase{"NoGiven", std::nullopt, "Lee", "Ann Lee", "Lee, Ann", "Lee"},
        NameCase{"DisplayNext", std::nullopt, std::nullopt, "Ann Lee", "Lee, Ann", "Ann Lee"},
        NameCase{"FileAsLast", std::nullopt, std::nullopt, std::nullopt, "Lee, Ann", "Lee, Ann"},
        NameCase{"None", std::nullopt, std::nullopt, std::nullopt, std::nullopt, ""},
        // A stored but empty given name does not hide the surname.
        NameCase{"EmptyGiven", "", "Lee", std::nullopt, std::nullopt, "Lee"},
        NameCase{"AllEmpty", "", "", "", "", ""},
        NameCase{"ItemDisplayName", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                 "Ann Lee", "Ann Lee"},
        NameCase{"ItemDisplayNameBeforeFileAs", std::nullopt, std::nullopt, std::nullopt,
                 "Lee, Ann", "Ann Lee", "Ann Lee"},
        NameCase{"GivenBeforeItemDisplayName", "Ann", std::nullopt, std::nullopt, std::nullopt,
                 "Ann", "Ann Lee"}),
    [](const auto& param) { return std::string(param.param.what); });

// Given name, surname and nickname have no line of their own, and this contact has no subject, so
// the text stays empty. Then no item message, row or counter message goes out and the contact is
// not counted, but the returned fields still carry the name.
TEST(ContactPreview, ValuesWithoutALineSendNothingButNameTheContact) {
    pst::DecodedItem item = Contact();
    item.pContact->pszGivenName = "Ann";
    item.pContact->pszSurname = "Lee";
    item.pContact->pszNickname = "Annie";
    const Listed l(item);
    EXPECT_EQ(l.fields.strName, "Ann");
    EXPECT_EQ(l.fields.strSecondLine, "");
    EXPECT_TRUE(l.sink.trace.empty());
    EXPECT_EQ(l.counters.contacts.load(), 0u);
    EXPECT_EQ(l.sink.counterMessages, 0u);
}

// The country line closes the table, and the subject still follows it. Details are filled without
// gaps: with two lines before it, the subject lands at index 2, not at a fixed place.
TEST(ContactPreview, SubjectLineComesLastAndIsTheLastDetail) {
    pst::DecodedItem item = Contact("Subj");
    item.pContact->pszWorkAddressCountry = "Last of the table";
    item.pContact->pszFileUnder = "First";
    const Listed l(item);
    EXPECT_EQ(l.fields.strSecondLine,
              " Fullname : First\r\n Contact Company : Last of the table\r\n Subject : Subj\r\n");
    EXPECT_EQ(l.fields.strDetails[2], "Subject : Subj");
}

TEST(ContactPreview, WithoutContactRecordOnlyTheSubject) {
    pst::DecodedItem item = Contact("Only");
    // A null contact record is allowed. The subject comes from the message record, so it still
    // gives a line and the contact is sent, but it does not serve as the name.
    item.pContact.reset();
    const Listed l(item);
    EXPECT_EQ(l.fields.strSecondLine, " Subject : Only\r\n");
    EXPECT_EQ(l.fields.strName, "");
    EXPECT_EQ(l.sink.trace, (std::vector<std::string>{"item 9 Only lf", "row 9 lf"}));
}

// A value that is stored but empty keeps its label with nothing after it, while an unset one gives
// no line. The name treats the two alike; the lines do not.
TEST(ContactPreview, EmptyValueStillGivesItsLine) {
    pst::DecodedItem item = Contact();
    item.pContact->pszDepartmentName = "";
    EXPECT_EQ(Listed(item).fields.strSecondLine, " Department : \r\n");
}

TEST(ContactPreview, AnsiFilesBringCompanyLinesForward) {
    pst::DecodedItem item = Contact();
    item.pContact->pszEmail3Address = "a3@x";
    item.pContact->pszCompanyName = "Co";
    item.pContact->pszAccount = "Acc";
    item.pContact->pszBusinessTelephoneNumber = "111";
    item.pContact->pszBusiness2TelephoneNumber = "222";
    item.pContact->pszCompanyMainPhoneNumber = "000";
    item.pContact->pszCarTelephoneNumber = "car";
    // The same item is previewed in both orders, so any difference comes from the flag alone.
    EXPECT_EQ(Listed(item, false).fields.strSecondLine,
              " Address3 : a3@x\r\n Company Name : Co\r\n Account Name : Acc\r\n"
              " Business Phone : 111\r\n Business Phone2 : 222\r\n Car Phone : car\r\n"
              " Company Main Phone : 000\r\n");
    // In the ANSI order the company's main phone moves ahead of the company name, and both
    // business phones move ahead of the account name. The address before them and the car phone
    // after the account name keep their relative places.
    EXPECT_EQ(Listed(item, true).fields.strSecondLine,
              " Address3 : a3@x\r\n Company Main Phone : 000\r\n Company Name : Co\r\n"
              " Business Phone : 111\r\n Business Phone2 : 222\r\n Account Name : Acc\r\n"
              " Car Phone : car\r\n");
}

// The walk takes the order from the layout of the file it loads.
TEST(ContactPreview, TreeLoadOfAnAnsiFileUsesTheAnsiOrder) {
    // The same small tree is loaded under both layouts, with a new index, decoder and sink each
    // time, so that nothing from the first pass reaches the second.
    for (const pst::Layout* layout : {&pst::Layout::unicode(), &pst::Layout::ansi()}) {
        pst::PstScanIndex index(*layout);
        FakeNodeDecoding decoder;
        pst::NodeRecord folder;
        folder.nid = 0x122;
        // The folder names itself as its parent, and the contact names the folder. The data block
        // numbers are the keys under which the decoder finds each node's item.
        folder.nidParent = 0x122;
        folder.dataBlock = 1;
        pst::NodeRecord contact;
        contact.nid = 0x200024;
        contact.nidParent = 0x122;
        contact.dataBlock = 2;
        // The folder has to be in the tree first, since its place there is what the contact is
        // appended to.
        index.nodes().appendChild(index.nodes().appendTopLevel(folder), contact);
        decoder.set(1, [] { return Folder("Contacts"); });
        // The decoder is given a function and not an item: a decoded item can only be moved, so
        // each request builds a new one.
        decoder.set(2, [] {
            pst::DecodedItem item = Contact();
            item.pContact->pszCompanyName = "Co";
            item.pContact->pszCompanyMainPhoneNumber = "000";
            return item;
        });
        RecordingSink sink;
        JobControl control;
        RunTreeLoad(index, decoder, sink, control, {});
        ASSERT_EQ(sink.specialRows.size(), 1u);
        // Both texts hold the same two lines and differ only in their order. A load that ignored
        // the layout would pass under one of them and fail under the other.
        EXPECT_EQ(sink.specialRows[0].strItemText,
                  layout->isAnsi() ? " Company Main Phone : 000\r\n Company Name : Co\r\n"
                                   : " Company Name : Co\r\n Company Main Phone : 000\r\n");
    }
}

// A size of 81 alone would not notice one line listed twice and another left out. The set keeps
// each address once, so a repeated line would make it smaller than the order.
TEST(ContactPreview, BothOrdersListEveryLineOnce) {
    ASSERT_EQ(ContactLines().size(), 81u);
    for (bool ansi : {false, true}) {
        const auto order = ContactLinesInOrder(ansi);
        const std::set<const ContactLine*> distinct(order.begin(), order.end());
        EXPECT_EQ(order.size(), 81u);
        EXPECT_EQ(distinct.size(), 81u);
    }
}

// Two different fields are called display name. The item's own gives no line, even though it can
// serve as the contact's name; the one in the contact record gives the File As line and the name.
TEST(ContactPreview, DisplayNameLineOnlyWhenTheDecoderFilledIt) {
    pst::DecodedItem item = Contact();
    item.pszDisplayName = "Item display name";  // the item's own, not the contact record's
    EXPECT_EQ(Listed(item).fields.strSecondLine, "");
    item.pContact->pszDisplayName = "Ann Lee";
    const Listed l(item);
    EXPECT_EQ(l.fields.strSecondLine, " File As : Ann Lee\r\n");
    EXPECT_EQ(l.fields.strName, "Ann Lee");
}

// The same value is expected in two forms, once as the line in the text and once as the detail
// line, because their labels are not built alike.
struct FormCase {
    Field field;
    const char* line;
    const char* detail;
};

class ContactForms : public ::testing::TestWithParam<FormCase> {};

// The seven short forms that place the colon differently, and regular ones beside them.
TEST_P(ContactForms, AreTheProgramsOwnTexts) {
    // Only one field is set and there is no subject, so its line is the whole text and its detail
    // is the first one.
    const FormCase& c = GetParam();
    pst::DecodedItem item = Contact();
    (*item.pContact).*(c.field) = "v";
    const Listed l(item);
    EXPECT_EQ(l.fields.strSecondLine, c.line);
    EXPECT_EQ(l.fields.strDetails[0], c.detail);
}

// In the text the colon always has one space on each side. In the details four labels have two
// spaces before it, as in "Customer ID  : v", and three have none, as in "Initials: v". The last
// four cases use the regular form in both places.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContactForms,
    ::testing::Values(
        FormCase{&pst::ContactRecord::pszCustomerId, " Customer ID : v\r\n", "Customer ID  : v"},
        FormCase{&pst::ContactRecord::pszTtyTddPhoneNumber, " TTY/TDD Phone : v\r\n",
                 "TTY/TDD Phone  : v"},
        FormCase{&pst::ContactRecord::pszHomeAddressPostalCode, " Home Address Postal Code : v\r\n",
                 "Home Address Postal Code  : v"},
        FormCase{&pst::ContactRecord::pszInstantMessagingAddress, " IM Address : v\r\n",
                 "IM Address  : v"},
        FormCase{&pst::ContactRecord::pszInitials, " Initials : v\r\n", "Initials: v"},
        FormCase{&pst::ContactRecord::pszTitle, " Job Title : v\r\n", "Job Title: v"},
        FormCase{&pst::ContactRecord::pszLanguage, " Language : v\r\n", "Language: v"},
        FormCase{&pst::ContactRecord::pszFileUnder, " Fullname : v\r\n", "Fullname : v"},
        FormCase{&pst::ContactRecord::pszManagerName, " Manager's Name : v\r\n",
                 "Manager's Name : v"},
        FormCase{&pst::ContactRecord::pszFreeBusyLocation, " Internet Free/Busy Address : v\r\n",
                 "Internet Free/Busy Address : v"},
        FormCase{&pst::ContactRecord::pszWorkAddressPostalCode, " Abstract1 : v\r\n",
                 "Abstract1 : v"}));

// Markers are looked for in the form only, not in what was put in. The first %s takes "50%s", and
// the next value goes to the form's second %s, not to the one inside that text. A marker with no
// value left becomes empty, so one value for two markers gives "only : ".
TEST(PreviewText, ValuesAreNotReadAsForms) {
    EXPECT_EQ(FormatText(" %s %s\r\n", {"50%s", "%d"}), " 50%s %d\r\n");
    EXPECT_EQ(FormatText("%s : %s", {"only"}), "only : ");
}

}  // namespace
}  // namespace velmarq::engine::test

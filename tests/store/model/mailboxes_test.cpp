// The one choice of name and address that every file format shows for a message's mailboxes.
#include "store/model/mailboxes.h"

#include <gtest/gtest.h>

#include "store/model/prop_tags.h"

namespace velmarq::store {
namespace {

constexpr const char* kEdPath = "/O=ORG/OU=X/CN=ED";

struct SentAsCase {
    const char* what;
    std::vector<std::pair<PropTag, std::string>> values;
    std::string text;  // mailboxText
    bool internet;
};

TEST(Mailboxes, TheSentAsMailboxTakesAnInternetAddressWhereOneIsStored) {
    const SentAsCase cases[] = {
        {"an SMTP address stored beside an Exchange one",
         {{PR_SENDER_NAME, "Ed"},
          {PR_SENDER_ADDRTYPE, "EX"},
          {PR_SENDER_EMAIL_ADDRESS, kEdPath},
          {PR_SENDER_SMTP_ADDRESS, "ed@example.org"}},
         "Ed <ed@example.org>",
         true},
        {"the sent-representing SMTP address before the sender's",
         {{PR_SENT_REPRESENTING_NAME, "Boss"},
          {PR_SENT_REPRESENTING_ADDRTYPE, "EX"},
          {PR_SENT_REPRESENTING_EMAIL_ADDRESS, kEdPath},
          {PR_SENT_REPRESENTING_SMTP_ADDRESS, "boss@example.org"},
          {PR_SENDER_NAME, "Aide"},
          {PR_SENDER_EMAIL_ADDRESS, "aide@example.org"}},
         "Boss <boss@example.org>",
         true},
        {"an Exchange address without one is shown as stored",
         {{PR_SENDER_NAME, "Ed"}, {PR_SENDER_ADDRTYPE, "EX"}, {PR_SENDER_EMAIL_ADDRESS, kEdPath}},
         std::string("Ed <") + kEdPath + ">",
         false},
        {"an address in brackets after the name",
         {{PR_SENDER_NAME, "Dora[dora@example.org]"}},
         "Dora <dora@example.org>",
         true},
        {"the address alone",
         {{PR_SENDER_EMAIL_ADDRESS, " x@example.org\r\n"}},
         "x@example.org",
         true},
    };
    for (const SentAsCase& c : cases) {
        PropertyMap props;
        for (const auto& [tag, value] : c.values)
            props.set(tag, value);
        const Mailbox from = sentAsMailboxOf(props);
        EXPECT_EQ(mailboxText(from), c.text) << c.what;
        EXPECT_EQ(from.internet, c.internet) << c.what;
    }
}

TEST(Mailboxes, RecipientsShowTheirNamesElseTheAddressChosen) {
    MapiMessage message;
    message.recipients.push_back(
        makeRecipientRow({"Fay", "/O=ORG/CN=FAY", "EX", RecipientType::To}, 0));
    Recipient gus("", "/O=ORG/CN=GUS", "EX", RecipientType::To);
    gus.smtpAddress = "gus@example.org";
    message.recipients.push_back(makeRecipientRow(gus, 1));
    message.recipients.push_back(
        makeRecipientRow({"", "hal@example.org", "SMTP", RecipientType::Cc}, 2));
    EXPECT_EQ(recipientsText(message, RecipientType::To), "Fay; gus@example.org");
    EXPECT_EQ(recipientsText(message, RecipientType::Cc), "hal@example.org");
    const Mailbox second = recipientMailboxOf(message.recipients[1]);
    EXPECT_EQ(second.name, "");
    EXPECT_EQ(second.address, "gus@example.org");
    EXPECT_TRUE(second.internet);
    // Without rows of a type, the stored display list.
    message.props.set(PR_DISPLAY_BCC, std::string("Ivy"));
    EXPECT_EQ(recipientsText(message, RecipientType::Bcc), "Ivy");
}

}  // namespace
}  // namespace velmarq::store

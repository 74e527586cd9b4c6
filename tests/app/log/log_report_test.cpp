// The log's rows and the text file a log is saved as: exact bytes, the kinds' texts, the
// end block, and the name a log is saved under.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "app/common/size_and_time_texts.h"
#include "app/log/log_report.h"

namespace velmarq::app {
namespace {

// Builds log rows through the AddLog functions and checks either the rows themselves or the exact
// bytes LogReportText makes of them. Rows pile up in call order in one LogRows, and the numbering
// in the text follows that order. AddLogSummary is called twice for a full log: the first call, on
// empty rows, gives the heading and the start entries, the second the end entries. The last tests
// check the item kinds' texts and the saved file's name without going through the report text.
constexpr char kStartTime[] = "Tuesday, March 14, 1995, 12:41:29";

LogRows StartBlock(const QString& source) {
    LogRows rows;
    AddLogSummary(rows, source, QString::fromStdString(CutSizeText(1536, kLogSizeForms)),
                  QString::fromLatin1(kStartTime), 0);
    return rows;
}

TEST(LogReportText, AStartBlockAloneIsTheHeadingAndThreeNumberedEntries) {
    // The heading is one bare line without a number. An entry is five labelled lines and an empty
    // one, and a field without a value keeps its label and the space after the colon.
    const QByteArray expected =
        "Corvane Kestrel Outlook PST Repair Log Report.\r\n"
        "Item Number: 1\r\n"
        "Item Type: Source file location\r\n"
        "Attachment(s): \r\n"
        "Description: /home/ann/Mail/archive.pst\r\n"
        "Status: \r\n"
        "\r\n"
        "Item Number: 2\r\n"
        "Item Type: Source file size\r\n"
        "Attachment(s): \r\n"
        "Description: 1.50 KB\r\n"
        "Status: \r\n"
        "\r\n"
        "Item Number: 3\r\n"
        "Item Type: Scan start time\r\n"
        "Attachment(s): \r\n"
        "Description: Tuesday, March 14, 1995, 12:41:29\r\n"
        "Status: \r\n"
        "\r\n";
    EXPECT_EQ(LogReportText(StartBlock(QStringLiteral("/home/ann/Mail/archive.pst"))), expected);
}

TEST(LogReportText, EveryRowAfterTheHeadingIsNumberedAndTheEndBlockCloses) {
    // The start block already takes numbers 1 to 3, so the folder added next must be item 4.
    LogRows rows = StartBlock(QStringLiteral("/a.pst"));
    AddLogFolderEntry(rows, "Inbox");
    // A count of 0 is written as "--", while the 3 of the next row is written as a number.
    AddLogItemEntry(rows, QStringLiteral("Lunch"), 0, 1);
    AddLogItemEntry(rows, QStringLiteral("Budget"), 3, 12);
    AddLogAbortEntry(rows, QStringLiteral("Wednesday, March 15, 1995, 08:00:00"));
    // The source and size passed with the end block must be dropped, so both carry a word that can
    // be searched for in the finished text.
    AddLogSummary(rows, QStringLiteral("ignored path"), QStringLiteral("ignored size"),
                  QStringLiteral("Wednesday, March 15, 1995, 08:01:02"), 7);
    const QByteArray text = LogReportText(rows);
    const QByteArray tail =
        "Item Number: 4\r\nItem Type: Folder\r\nAttachment(s): \r\nDescription: Inbox\r\n"
        "Status: Repaired\r\n\r\n"
        "Item Number: 5\r\nItem Type: Message (Mail item)\r\nAttachment(s): --\r\n"
        "Description: Lunch\r\nStatus: Repaired\r\n\r\n"
        "Item Number: 6\r\nItem Type: Message (Task item)\r\nAttachment(s): 3\r\n"
        "Description: Budget\r\nStatus: Repaired\r\n\r\n"
        "Item Number: 7\r\nItem Type: Scan aborted by user\r\nAttachment(s): \r\n"
        "Description: Wednesday, March 15, 1995, 08:00:00\r\nStatus: \r\n\r\n"
        "Item Number: 8\r\nItem Type: Scan end time\r\nAttachment(s): \r\n"
        "Description: Wednesday, March 15, 1995, 08:01:02\r\nStatus: \r\n\r\n"
        "Item Number: 9\r\nItem Type: Process Completed\r\nAttachment(s): \r\n"
        "Description: \r\nStatus: \r\n\r\n";
    // Comparing the end alone is enough for the added rows, as their numbers 4 to 9 also depend on
    // the three entries before them.
    EXPECT_TRUE(text.endsWith(tail)) << text.toStdString();
    EXPECT_FALSE(text.contains("ignored"));
}

TEST(LogReportText, ANameOutsideAsciiIsWrittenWholeInUtf8WithoutAByteOrderMark) {
    // A folder name as the tree loader gives it, in UTF-8, with a "%s" that is no placeholder.
    const char folder[] =
        "Posteingang \xC3\x84rger \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC %s "
        "\xF0\x9F\x93\xA7";
    // The path starts as UTF-16 and must come out as UTF-8: U+00F6 becomes the two bytes C3 B6,
    // and U+30E1 the three bytes E3 83 A1.
    LogRows rows = StartBlock(QStringLiteral("/home/j\u00F6rg/\u30E1\u30FC\u30EB.pst"));
    AddLogFolderEntry(rows, folder);
    const QByteArray text = LogReportText(rows);
    EXPECT_FALSE(text.startsWith("\xEF\xBB\xBF"));
    // The folder's bytes must come back unchanged, including the four-byte character at the end,
    // which takes a surrogate pair when held in a QString.
    EXPECT_TRUE(text.contains(QByteArray("Description: ") + folder + "\r\n"));
    EXPECT_TRUE(
        text.contains("Description: /home/j\xC3\xB6rg/\xE3\x83\xA1\xE3\x83\xBC\xE3\x83\xAB"
                      ".pst\r\n"));
    // Every line ends in CR LF.
    for (qsizetype at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1))
        ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << at;
}

TEST(LogReportText, AnEmptyLogIsNoText) {
    // The heading is itself a row, so without rows there is no heading either.
    EXPECT_TRUE(LogReportText({}).isEmpty());
}

// The value 13 lies between two known kinds and still gives the mail text, so a lookup may not
// treat 8 to 14 as one unbroken range. Zero, a negative number and the largest int check the
// fallback at the edges.
TEST(LogRows, EachKindHasItsTextAndAnyOtherCountsAsMail) {
    const struct {
        int kind;
        const char* text;
    } cases[] = {
        {1, "Message (Mail item)"},      {8, "Message (Appointment item)"},
        {9, "Message (Contact item)"},   {10, "Message (Journal item)"},
        {11, "Message (Notes item)"},    {12, "Message (Task item)"},
        {14, "Message (Distlist item)"}, {13, "Message (Mail item)"},
        {0, "Message (Mail item)"},      {7, "Message (Mail item)"},
        {-1, "Message (Mail item)"},     {0x7FFFFFFF, "Message (Mail item)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        LogRows rows;
        AddLogItemEntry(rows, QString(), 0, c.kind);
        // This must stop the test on failure, because the next line reads the first row.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].strItemType, QString::fromLatin1(c.text));
        EXPECT_EQ(LogItemTypeText(c.kind), QString::fromLatin1(c.text));
    }
}

TEST(LogRows, AnItemRowHoldsItsCountOrTwoDashesAndRepaired) {
    LogRows rows;
    AddLogItemEntry(rows, QString(), 0, 9);
    AddLogItemEntry(rows, QStringLiteral("Ann"), 3, 9);
    // 4000000000 is above the largest signed 32-bit value, 2147483647. Passed through a signed int
    // it would be written as -294967296.
    AddLogItemEntry(rows, QStringLiteral("Big"), 4000000000u, 1);
    // The fields stand in the order type, attachments, description, status.
    const LogRows expected = {
        {QStringLiteral("Message (Contact item)"), QStringLiteral("--"), QString(),
         QStringLiteral("Repaired")},
        {QStringLiteral("Message (Contact item)"), QStringLiteral("3"), QStringLiteral("Ann"),
         QStringLiteral("Repaired")},
        {QStringLiteral("Message (Mail item)"), QStringLiteral("4000000000"), QStringLiteral("Big"),
         QStringLiteral("Repaired")},
    };
    EXPECT_EQ(rows, expected);
}

TEST(LogRows, TheBlocksHoldTheirLabelsInOrder) {
    LogRows rows;
    AddLogSummary(rows, QStringLiteral("/s.pst"), QStringLiteral("12 Bytes"), QStringLiteral("t0"),
                  0);
    AddLogSummary(rows, QStringLiteral("/s.pst"), QStringLiteral("12 Bytes"), QStringLiteral("t1"),
                  1);
    // The heading sits in the type field of the first row. The second call adds two rows and does
    // not repeat the source and size it was given.
    const LogRows expected = {
        {QStringLiteral("Corvane Kestrel Outlook PST Repair Log Report."), {}, {}, {}},
        {QStringLiteral("Source file location"), {}, QStringLiteral("/s.pst"), {}},
        {QStringLiteral("Source file size"), {}, QStringLiteral("12 Bytes"), {}},
        {QStringLiteral("Scan start time"), {}, QStringLiteral("t0"), {}},
        {QStringLiteral("Scan end time"), {}, QStringLiteral("t1"), {}},
        {QStringLiteral("Process Completed"), {}, {}, {}},
    };
    EXPECT_EQ(rows, expected);
}

// The ending is matched without regard to case and kept as typed. Any other ending stays and gets
// ".txt" after it, so "log.log" becomes "log.log.txt". The dot is needed for a match, and a name
// that is just ".txt" already counts as having it.
TEST(LogRows, TheSavedNameEndsInTxt) {
    const struct {
        const char* chosen;
        const char* saved;
    } cases[] = {
        {"/x/log", "/x/log.txt"},
        {"/x/log.txt", "/x/log.txt"},
        {"/x/log.TXT", "/x/log.TXT"},
        {"/x/log.tXt", "/x/log.tXt"},
        {"/x/log.log", "/x/log.log.txt"},
        {"/x/txt", "/x/txt.txt"},
        {"/x/a.txt.bak", "/x/a.txt.bak.txt"},
        {"/x/.txt", "/x/.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithTxtExtension(QString::fromLatin1(c.chosen)), QString::fromLatin1(c.saved))
            << c.chosen;
}

}  // namespace
}  // namespace velmarq::app

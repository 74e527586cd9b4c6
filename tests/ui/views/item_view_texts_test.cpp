// What the contact cards, the notes grid and the task and journal date cells show, worked out
// without a window: the card texts' cuts, the notes' bands and the date cells under several time
// zones.
#include <gtest/gtest.h>

#include <QLocale>

#include <string>
#include <vector>

#include "tests/support/scoped_time_zone.h"
#include "ui/views/contact_card_delegate.h"
#include "ui/views/contact_card_text.h"
#include "ui/views/notes_grid_model.h"
#include "ui/views/task_journal_texts.h"

namespace velmarq::ui {
namespace {

using testing::ScopedTimeZone;

engine::ContactsDetailsData Contact(bool list, std::string name,
                                    std::vector<std::string> details = {}) {
    engine::ContactsDetailsData contact;
    contact.bIsDistList = list ? 1 : 0;
    contact.strName = std::move(name);
    contact.strSecondLine = "Header";
    for (std::size_t i = 0; i < details.size() && i < contact.strDetails.size(); ++i)
        contact.strDetails[i] = details[i];
    return contact;
}

// The card keeps every name whole, of any length and script: the card itself cuts it to its
// width with an ellipsis, and its tooltip shows it whole.
TEST(ContactCardText, NamesAreKeptWhole) {
    for (const bool list : {false, true})
        for (const char* name : {"Alexander", "Sebastian Vettel", "Ана Петрова",
                                 "test distribution", "Ab\U0001F600defghijk"}) {
            SCOPED_TRACE(name);
            const ContactCardText card = MakeContactCardText(Contact(list, name));
            EXPECT_EQ(card.name, QString::fromUtf8(name));
            EXPECT_EQ(card.fullName, QString::fromUtf8(name));
            EXPECT_EQ(card.bIsDistList, list);
            EXPECT_TRUE(CardToolTip(card).startsWith(QString::fromUtf8(name)));
        }
}

// A list of thirteen members on a card with room for four lines: three members, then a line that
// says ten more are in the tooltip, which holds all of them.
TEST(ContactCardText, LinesBeyondTheCardsRoomAreCountedAndInTheTooltip) {
    QStringList members;
    for (int i = 1; i <= 13; ++i)
        members << QStringLiteral("Member %1").arg(i);
    EXPECT_EQ(CardLinesShown(members, 13), members);
    EXPECT_EQ(CardLinesShown(members, 20), members);
    EXPECT_EQ(CardLinesShown(members, 4),
              (QStringList{QStringLiteral("Member 1"), QStringLiteral("Member 2"),
                           QStringLiteral("Member 3"), QStringLiteral("\u2026 and 10 more")}));
    EXPECT_EQ(CardLinesShown(members, 1), QStringList{QStringLiteral("\u2026 and 13 more")});
    EXPECT_TRUE(CardLinesShown(members, 0).isEmpty());
    ContactCardText card;
    card.fullName = QStringLiteral("Team");
    card.lines = members;
    EXPECT_EQ(CardToolTip(card), QStringLiteral("Team\n") + members.join(QLatin1Char('\n')));
}

TEST(ContactCardText, LongDetailsAreCutAndEmptyOnesLeaveNoLine) {
    const std::string d27(27, 'd');
    const std::string d28 = std::string(27, 'e') + "f";
    const std::string accented = std::string(26, 'a') + "çç";  // 28 characters, 30 bytes
    const ContactCardText card =
        MakeContactCardText(Contact(false, "Ann", {d27, "", d28, accented}));
    EXPECT_EQ(card.details, (QStringList{QString::fromStdString(d27),
                                         QString::fromStdString(std::string(27, 'e')) + "..",
                                         QString::fromUtf8(std::string(26, 'a') + "ç..")}));
    EXPECT_TRUE(MakeContactCardText(Contact(true, "Team")).details.isEmpty());
}

TEST(ContactCardText, EveryLineEndOfTheHeaderIsOneLineBreak) {
    engine::ContactsDetailsData contact = Contact(false, "Ann");
    contact.strSecondLine = "one\r\ntwo\rthree\nfour\r\n\r\nsix";
    EXPECT_EQ(MakeContactCardText(contact).header, QStringLiteral("one\ntwo\nthree\nfour\n\nsix"));
}

// The card says each value once: the details repeat the header's first lines in short form.
TEST(ContactCardText, TheCardSaysEachValueOnce) {
    engine::ContactsDetailsData contact = Contact(false, "Ann");
    contact.strSecondLine =
        " Fullname : Ann Lee\r\n Address1 : ann@example.com\r\n Company Name : ACME Ltd\r\n"
        " Business Address : 1 Long Street, Somewhere Far\r\n Business Phone : +1 555 0100\r\n"
        " Job Title : Buyer\r\n Mobile Phone : +1 555 0199\r\n Account Name : \r\n"
        " Subject : Ann\r\n";
    // The short forms of the first seven lines; the card cuts the long one.
    contact.strDetails = {
        "Fullname : Ann Lee",           "Address1 : ann@example.com",
        "Company Name : ACME Ltd",      "Business Address : 1 Long Street, Somewhere Far",
        "Business Phone : +1 555 0100", "Job Title: Buyer",
        "Mobile Phone : +1 555 0199"};
    const ContactCardText card = MakeContactCardText(contact);
    EXPECT_EQ(card.lines,
              (QStringList{
                  "Fullname : Ann Lee", "Address1 : ann@example.com", "Company Name : ACME Ltd",
                  "Business Address : 1 Long Street, Somewhere Far", "Business Phone : +1 555 0100",
                  "Job Title : Buyer", "Mobile Phone : +1 555 0199", "Subject : Ann"}));
    // A label without a value takes no line; a detail the header does not hold is shown after
    // the header's lines.
    EXPECT_EQ(MakeContactCardText(Contact(true, "Team", {"member@example.com"})).lines,
              (QStringList{"Header", "member@example.com"}));
}

// The card's text place holds seven lines of the list's font under the name.
TEST(ContactCardText, TheCardHoldsSevenLines) {
    const QFontMetrics metrics{QFont()};
    for (const bool list : {false, true}) {
        const CardAreas areas = CardTextAreas(list);
        EXPECT_GE(areas.header.united(areas.details).height(), 7 * metrics.lineSpacing()) << list;
    }
}

struct BandCase {
    int notes;
    int rows;
};

TEST(NotesGrid, TwoRowsPerStartedBandOfFive) {
    for (const BandCase c : {BandCase{0, 0}, {1, 2}, {5, 2}, {6, 4}, {10, 4}, {11, 6}}) {
        SCOPED_TRACE(c.notes);
        EXPECT_EQ(NotesGridRows(c.notes), c.rows);
    }
}

TEST(NotesGrid, ColumnsAreAFifthLessTwentyAndNeverNarrowerThanTwenty) {
    EXPECT_EQ(NotesColumnWidth(1000), 180);
    EXPECT_EQ(NotesColumnWidth(203), 20);
    EXPECT_EQ(NotesColumnWidth(60), 20);
    EXPECT_EQ(NotesColumnWidth(0), 20);
}

// The FILETIME of a moment given in seconds since 1970 UTC.
engine::FileTime At(std::int64_t unixSeconds) {
    return static_cast<engine::FileTime>((unixSeconds + 11'644'473'600LL) * 10'000'000LL);
}

struct DateCase {
    const char* zone;
    TaskJournalKind kind;
    std::optional<engine::FileTime> time;
    const char* shown;
};

constexpr auto kTask = TaskJournalKind::Tasks;
constexpr auto kJournal = TaskJournalKind::Journal;

TEST(TaskJournalDateCell, TasksShowTheStoredDateAndJournalEntriesTheLocalTime) {
    // A locale whose short forms are fixed: day first, two-digit year, 24-hour time.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const DateCase cases[] = {
        {"UTC0", kTask, std::nullopt, ""},
        {"UTC0", kJournal, std::nullopt, ""},
        {"UTC0", kTask, engine::FileTime{0}, ""},
        {"UTC0", kTask, At(1619568000), "28.04.21"},  // 2021-04-28 00:00
        {"BRT3", kTask, At(1619568000), "28.04.21"},  // west of UTC: the same day
        {"UTC0", kTask, At(79'870'665'600), ""},      // 4501-01-01: no date
        {"UTC0", kTask, At(-631152000), "01.01.50"},  // 1950
        {"UTC0", kJournal, At(1709681400), "05.03.24 23:30"},
        {"JST-9", kJournal, At(1709681400), "06.03.24 08:30"},
        {"UTC0", kJournal, At(-612891900), "31.07.50 08:15"},
        {"UTC0", kJournal, At(253402300740), "31.12.99 23:59"},  // 9999-12-31 23:59
        {"UTC0", kJournal, engine::FileTime{~0ULL}, ""},         // past 9999
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.shown);
        const ScopedTimeZone zone(c.zone);
        const DateCell cell = TaskJournalDateCell(c.kind, c.time);
        EXPECT_EQ(cell.text, QString::fromUtf8(c.shown));
        EXPECT_EQ(cell.order, cell.text.isEmpty() ? 0 : *c.time);
    }
    QLocale::setDefault(before);
}

TEST(TaskJournalDateCell, TheStartTimeNeverShowsSeconds) {
    const QLocale before;
    const ScopedTimeZone utc("UTC0");
    struct LocaleCase {
        QLocale locale;
        const char* time;
    };
    // The C locale's short time form has seconds; the American one has a 12-hour clock.
    for (const LocaleCase& c :
         {LocaleCase{QLocale::c(), "23:30"},
          LocaleCase{QLocale(QLocale::English, QLocale::UnitedStates), "11:30"}}) {
        QLocale::setDefault(c.locale);
        const QString text = TaskJournalDateCell(kJournal, At(1709681405)).text;  // 23:30:05
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.time))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral(":05"))) << text.toStdString();
    }
    QLocale::setDefault(before);
}

}  // namespace
}  // namespace velmarq::ui

// The eight looks: Fusion with a palette each, readable, distinct, and stored as theme indexes
// that the settings turn back into the same look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "app/common/app_settings.h"
#include "app/preview/preview_loader.h"
#include "app/shell/application_look.h"
#include "engine/core/preview_records.h"
#include "tests/support/fake_frame_files.h"
#include "ui/calendar/calendar_bar.h"
#include "ui/calendar/planner_ctrl.h"
#include "ui/mail/reading_pane_form_view.h"
#include "ui/previews/calendar_preview_dlg.h"
#include "ui/previews/preview_message_dlg.h"
#include "ui/previews/tasks_journal_preview_dlg.h"

namespace velmarq::app {
namespace {

// Applies each look to the one QApplication that the tests share, then checks the theme index,
// palette and style sheet that result. Readability is measured in two ways: from pairs of palette
// colours, and from the pixels of real widgets grabbed after the look is applied, which also
// catches colours set by a style sheet or by a widget's own painting. Both use the contrast ratio
// of the web accessibility guidelines, with 4.5 as the limit for ordinary text. Since a look
// outlives the widgets of a test, the fixture resets the application after each one.
class ApplicationLookTest : public ::testing::Test {
  protected:
    // The style sheet goes first, so that the standard palette is then asked of the plain style
    // and not of the wrapper that a style sheet puts around it.
    void TearDown() override {
        qApp->setStyleSheet({});
        QApplication::setPalette(QApplication::style()->standardPalette());
    }
};

// Relative luminance, from 0 for black to 1 for white. The weights add up to 1 and follow the eye:
// pure green gives 0.7152, pure blue 0.0722.
double Luminance(const QColor& colour) {
    const auto channel = [](double value) {
        value /= 255.0;
        // Dark channels follow a straight line and the rest a power curve; 10 / 255 = 0.0392 is
        // the last value on the line.
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) +
           0.0722 * channel(colour.blue());
}

// The order of the colours does not matter. Equal colours give 1, and black on white gives 1.05 /
// 0.05 = 21; the 0.05 also keeps the divisor above zero.
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(ApplicationLookTest, ThemeIndexesRoundTripThroughTheSettings) {
    const std::pair<int, int> cases[] = {{32809, 0}, {32810, 1}, {32811, 2}, {32812, 3},
                                         {32813, 4}, {32814, 5}, {32815, 6}, {32816, 7}};
    for (const auto& [look, index] : cases) {
        EXPECT_EQ(ThemeIndexOfLook(look), index) << look;
        EXPECT_EQ(ApplicationLookFromTheme(index), look) << look;
    }
    // Ids just outside the range fall back to index 0, which is also the index of 32809, so a 0
    // alone does not prove that the look is known.
    EXPECT_EQ(ThemeIndexOfLook(32808), 0);
    EXPECT_EQ(ThemeIndexOfLook(32817), 0);
}

TEST_F(ApplicationLookTest, OnlyTheLastLookHasNoApplicationButtonLabel) {
    for (int look = kFirstLook; look <= kLastLook; ++look) {
        EXPECT_EQ(ApplicationButtonLabelOfLook(look).toStdString(), look == 32816 ? "" : "File")
            << look;
    }
}

TEST_F(ApplicationLookTest, EachLookSetsFusionAndItsPalette) {
    for (int look = kFirstLook; look <= kLastLook; ++look) {
        SCOPED_TRACE(look);
        ASSERT_TRUE(ApplyApplicationLook(*qApp, look));
        EXPECT_EQ(QApplication::palette().color(QPalette::Window),
                  LookPalette(look).color(QPalette::Window));
        EXPECT_EQ(QApplication::palette().color(QPalette::Highlight),
                  LookPalette(look).color(QPalette::Highlight));
        EXPECT_EQ(qApp->styleSheet(), LookStyleSheet(look));
        EXPECT_FALSE(qApp->styleSheet().contains(QLatin1Char('@')))
            << "a colour place left unfilled";
        // Under the style sheet's own wrapper, the style is Fusion.
        qApp->setStyleSheet({});
        EXPECT_EQ(QApplication::style()->name().toLower().toStdString(), "fusion");
    }
}

TEST_F(ApplicationLookTest, UnknownLookChangesNothing) {
    // A known look is applied first, so that there is a definite state for the two refused calls
    // to leave untouched.
    ASSERT_TRUE(ApplyApplicationLook(*qApp, 32814));
    EXPECT_FALSE(ApplyApplicationLook(*qApp, 32817));
    EXPECT_FALSE(ApplyApplicationLook(*qApp, 0));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              LookPalette(32814).color(QPalette::Window));
    EXPECT_EQ(qApp->styleSheet(), LookStyleSheet(32814));
}

TEST_F(ApplicationLookTest, LooksAreDistinct) {
    std::vector<std::tuple<QRgb, QRgb, QRgb, QString>> seen;
    for (int look = kFirstLook; look <= kLastLook; ++look) {
        const QPalette palette = LookPalette(look);
        const auto key = std::make_tuple(
            palette.color(QPalette::Window).rgb(), palette.color(QPalette::Button).rgb(),
            palette.color(QPalette::Highlight).rgb(), LookStyleSheet(look));
        // Each look is compared with those before it, so each pair is checked once.
        for (const auto& other : seen) {
            // Two looks may share one or two of these colours; they fail when all three agree. The
            // style sheets must differ on their own, whatever the palettes do.
            EXPECT_FALSE(std::get<0>(other) == std::get<0>(key) &&
                         std::get<1>(other) == std::get<1>(key) &&
                         std::get<2>(other) == std::get<2>(key))
                << look << " has the palette of another look";
            EXPECT_NE(std::get<3>(other), std::get<3>(key)) << look;
        }
        seen.push_back(key);
    }
}

TEST_F(ApplicationLookTest, TextIsReadableInEveryLook) {
    // The text role comes first and the ground it is drawn on second.
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::ButtonText, QPalette::Button},
        {QPalette::Text, QPalette::Base},
        {QPalette::HighlightedText, QPalette::Highlight},
        {QPalette::ToolTipText, QPalette::ToolTipBase},
    };
    for (int look = kFirstLook; look <= kLastLook; ++look) {
        const QPalette palette = LookPalette(look);
        for (const auto& [text, ground] : pairs) {
            EXPECT_GE(Contrast(palette.color(text), palette.color(ground)), 4.5)
                << look << " roles " << text << " on " << ground;
        }
        // Disabled text stays legible, and distinguishable from enabled text.
        const QColor disabled = palette.color(QPalette::Disabled, QPalette::WindowText);
        // Disabled text is held to a lower limit than the 4.5 above, since it is meant to look
        // faded, but it may not simply equal the enabled colour.
        EXPECT_GE(Contrast(disabled, palette.color(QPalette::Window)), 2.0) << look;
        EXPECT_NE(disabled, palette.color(QPalette::WindowText)) << look;
    }
}

// The strongest contrast in `area` of `image` against the area's most common colour, its ground:
// the text's own colour where the area holds text.
double TextContrast(const QImage& image, const QRect& area) {
    // Counts the pixels of each colour. The area must lie within the image, because pixel() has no
    // valid answer outside it; ExpectLabelsReadable trims its areas for this.
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    // An empty area gives 0, below any limit used here, so a misplaced rectangle fails instead of
    // passing unseen.
    if (counts.empty())
        return 0.0;
    // Glyphs cover fewer pixels than the space around them, so the most frequent colour is taken
    // as the ground.
    const QRgb ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                            return a.second < b.second;
                        })->first;
    // Smoothed glyph edges lie between text and ground, so the maximum picks out the text's full
    // colour. An area of one colour stays at 1.0 and fails, which catches text that was not drawn
    // or is invisible.
    double strongest = 1.0;
    for (const auto& [colour, count] : counts)
        strongest = std::max(strongest, Contrast(QColor(colour), QColor(ground)));
    return strongest;
}

// The month calendar and the planner, drawn in each look: their digits, day names and times.
TEST_F(ApplicationLookTest, CalendarTextIsReadableInEveryLook) {
    const QDate day(2004, 8, 19);
    for (int look = kFirstLook; look <= kLastLook; ++look) {
        ASSERT_TRUE(ApplyApplicationLook(*qApp, look));
        ui::CCalendarBar months;
        months.resize(220, 190);
        months.ShowMonth(day);
        // Selects the 20th, so the three days measured below are the 19th, which was passed to
        // ShowMonth, a selected day, and the 12th as an ordinary one.
        months.SelectRange(day.addDays(1), day.addDays(1));
        const QImage navigator = months.grab().toImage();
        for (const QDate shown : {day, day.addDays(1), day.addDays(-7)})
            EXPECT_GE(TextContrast(navigator, months.DayRect(shown)), 4.5)
                << look << " " << shown.toString().toStdString();
        // The row of day names just above the first week.
        const QRect first = months.DayRect(QDate(2004, 8, 1));
        // 1 August 2004 was a Sunday, so its cell is the leftmost when weeks start on Sunday, and
        // seven widths span the row. The strip is one cell high and ends one pixel row short of
        // the first week.
        const QRect names(first.left(), first.top() - first.height(), first.width() * 7,
                          first.height() - 1);
        EXPECT_GE(TextContrast(navigator, names), 4.5) << look << " day names";

        ui::CPlannerCtrl planner;
        planner.resize(500, 400);
        planner.SetType(ui::kPlannerDay);
        planner.GoTo(day);
        // The viewport is grabbed rather than the whole control, so the rectangles below are in
        // the viewport's own coordinates.
        const QImage grid = planner.viewport()->grab().toImage();
        // Starts 60 pixels down, clear of the caption strip measured next, and covers the ruler's
        // full width.
        EXPECT_GE(TextContrast(grid, QRect(0, 60, planner.RulerWidth(), 200)), 4.5)
            << look << " time ruler";
        EXPECT_GE(TextContrast(grid, QRect(planner.RulerWidth() + 4, 2, 200, 18)), 4.5)
            << look << " day caption";
    }
}

// A loader that starts nothing: the previews show their fields and stay empty.
class NoLoader final : public IPreviewLoader {
  public:
    // Returning false reports that nothing was started. The end callback is dropped uncalled, so
    // no late result can overwrite the texts that the test puts into the fields.
    bool StartPreviewTasksJournalThread(engine::ItemHandle, ItemPreviewEnd) override {
        return false;
    }
    bool StartPreviewSearchedItemThread(engine::ItemHandle, MailPreviewEnd) override {
        return false;
    }
    bool KeepPreviewAttachment(const std::filesystem::path&) override { return false; }
};

// The contrast of the text of each label and line edit of the window, drawn as shown.
void ExpectLabelsReadable(QWidget& window, int look, const char* what) {
    window.show();
    // The window must be exposed and its pending events handled before the grab, or the layout
    // might not be final.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const QImage image = window.grab().toImage();
    int checked = 0;
    for (QWidget* part : window.findChildren<QWidget*>()) {
        auto* label = qobject_cast<QLabel*>(part);
        auto* line = qobject_cast<QLineEdit*>(part);
        // Parts without text are passed over because their area would be a single colour, giving a
        // contrast of 1 and a false failure.
        if (!part->isVisible() ||
            (!(label && !label->text().isEmpty()) && !(line && !line->text().isEmpty())))
            continue;
        // A part may sit inside nested containers, so its corner is translated to window
        // coordinates, the ones the grabbed image uses.
        const QRect area(part->mapTo(&window, QPoint()), part->size());
        EXPECT_GE(TextContrast(image, area.intersected(image.rect())), 4.5)
            << look << " " << what << " \"" << (label ? label->text() : line->text()).toStdString()
            << "\"";
        ++checked;
    }
    // Guards against passing without having measured anything, for example when the fields are
    // hidden or empty.
    EXPECT_GE(checked, 3) << look << " " << what;
}

// The header of the reading pane (its names and the mail's subject, sender and recipients) and
// the fields of every preview, in each look.
TEST_F(ApplicationLookTest, ReadingPaneAndPreviewHeadersAreReadableInEveryLook) {
    for (int look = kFirstLook; look <= kLastLook; ++look) {
        ASSERT_TRUE(ApplyApplicationLook(*qApp, look));
        // Files and widgets are made anew for each look, after it is applied, so nothing carries
        // over from the previous look.
        testing::FakeFrameFiles files;
        ui::CReadingPaneFormView pane(files.frame);
        pane.resize(640, 420);
        engine::ItemContentRecord mail;
        mail.strSubject = "Quarterly figures";
        mail.strFrom = "Ana Lima <ana@example.org>";
        mail.strTo = "Bo Berg; Cy Chan";
        mail.strText = "Body";
        pane.ShowMailItem(mail);
        ExpectLabelsReadable(pane, look, "reading pane");

        NoLoader loader;
        // An empty handle is enough, since the loader starts nothing; the fields are filled by
        // hand instead.
        ui::CCalendarPreviewDlg appointment(files.frame, loader, engine::ItemHandle{});
        appointment.subjectText()->setText(QStringLiteral("Weekly meeting"));
        appointment.locationText()->setText(QStringLiteral("Room 4"));
        ExpectLabelsReadable(appointment, look, "appointment preview");
        ui::CTasksJournalPreviewDlg task(files.frame, loader, engine::ItemHandle{});
        task.fieldText(0)->setText(QStringLiteral("Call back"));
        ExpectLabelsReadable(task, look, "task preview");
        app::ItemSummaryRecord hit;
        hit.nKind = 1;
        ui::CPreviewMessageDlg message(files.frame, loader, hit);
        message.fromText()->setText(QStringLiteral("Ana Lima"));
        message.subjectText()->setText(QStringLiteral("Quarterly figures"));
        ExpectLabelsReadable(message, look, "mail preview");
    }
}

TEST_F(ApplicationLookTest, BlackLooksAreDark) {
    // Contrast is the same for dark on light as for light on dark, so the direction is checked
    // here, on a lightness scale of 0 to 255.
    for (const int look : {32810, 32814}) {
        EXPECT_LT(LookPalette(look).color(QPalette::Window).lightness(), 90) << look;
        EXPECT_GT(LookPalette(look).color(QPalette::WindowText).lightness(), 200) << look;
    }
}

}  // namespace
}  // namespace velmarq::app

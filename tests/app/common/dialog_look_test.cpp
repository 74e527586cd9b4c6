// The dialogs keep their white ground in every look, and what is written on them reads there.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "app/common/colour_contrast.h"
#include "app/log/log_report_dlg.h"
#include "app/scan/recovery_summary_dlg.h"
#include "app/shell/application_look.h"
#include "tests/support/scripted_message_service.h"

namespace velmarq::app {
namespace {

// Builds two dialogs under each look from kFirstLook to kLastLook and measures the contrast
// between text and ground in the parts they contain. The test applies a look to the whole
// application, constructs the dialogs afterwards and hands them to ExpectReadable, which takes
// colours from the parts' palettes, not from drawn pixels. For labels the ground comes from
// GroundBehind, which climbs the parents until one fills its own background or none is left.
// Palette and style sheet belong to the application, so both are saved first and put back at the
// end.
QColor GroundBehind(const QWidget& part) {
    const QWidget* painted = &part;
    while (!painted->autoFillBackground() && painted->parentWidget())
        painted = painted->parentWidget();
    return painted->palette().color(QPalette::Window);
}

// Each kind of part with the colours it writes in and on.
void ExpectReadable(QWidget& dialog, int look) {
    // The dialog is never shown here, so the polishing that normally comes with showing it, and
    // that may still change palettes, has to be asked for.
    dialog.ensurePolished();
    struct Pair {
        QPalette::ColorRole text;
        QPalette::ColorRole ground;
    };
    int checked = 0;
    for (const QWidget* part : dialog.findChildren<QWidget*>()) {
        std::vector<Pair> pairs;
        if (qobject_cast<const QLabel*>(part))
            pairs = {{QPalette::WindowText, QPalette::NoRole}};
        else if (qobject_cast<const QPushButton*>(part))
            pairs = {{QPalette::ButtonText, QPalette::Button}};
        else if (qobject_cast<const QLineEdit*>(part) ||
                 qobject_cast<const QAbstractItemView*>(part))
            pairs = {{QPalette::Text, QPalette::Base},
                     {QPalette::HighlightedText, QPalette::Highlight}};
        for (const Pair& pair : pairs) {
            ++checked;
            const QPalette& palette = part->palette();
            // A part that paints no ground of its own writes on the nearest one that does.
            const QColor ground =
                pair.ground == QPalette::NoRole ? GroundBehind(*part) : palette.color(pair.ground);
            EXPECT_GE(ContrastRatio(palette.color(pair.text), ground), kReadableContrast)
                << look << " " << part->metaObject()->className() << " "
                << part->objectName().toStdString();
        }
    }
    // Counts colour pairs, not parts: one line edit adds two. Without this floor a dialog in which
    // no known part was found would pass unchecked.
    EXPECT_GE(checked, 3) << look;
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(Qt::white)) << look;
}

TEST(DialogLook, TextsReadOnTheWhiteDialogsInEveryLook) {
    const QPalette before = QApplication::palette();
    const QString sheet = qApp->styleSheet();
    for (int look = kFirstLook; look <= kLastLook; ++look) {
        ASSERT_TRUE(ApplyApplicationLook(*qApp, look));
        CRecoverySummaryDlg summary(false);
        ExpectReadable(summary, look);
        LogRows rows;
        int repaired = 0;
        testing::ScriptedMessageService messages;
        CLogReportDlg log(rows, repaired, messages);
        ExpectReadable(log, look);
    }
    qApp->setStyleSheet(sheet);
    QApplication::setPalette(before);
}

}  // namespace
}  // namespace velmarq::app

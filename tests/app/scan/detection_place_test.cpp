// The window shown while the chosen file's layout is worked out sits over the selection dialog
// without hiding any of its texts, and has no caption.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>

#include "app/common/start_stop_dlg.h"
#include "tests/app/scan/detection_held.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/job_gates.h"

namespace velmarq::testing {
namespace {

// Where the dialog's visible texts are drawn, on the screen: a label's lines from its left edge,
// a button or a text field whole.
std::vector<std::pair<QString, QRect>> ShownTexts(const QWidget& dialog) {
    std::vector<std::pair<QString, QRect>> texts;
    for (const QWidget* child : dialog.findChildren<QWidget*>()) {
        // The dialog's own parts, not those of a window it owns.
        if (!child->isVisible() || child->window() != &dialog)
            continue;
        QString text;
        QRect area(child->mapToGlobal(QPoint()), child->size());
        if (const auto* label = qobject_cast<const QLabel*>(child)) {
            QTextDocument document;
            document.setHtml(label->text());
            text = document.toPlainText();
            int widest = 0;
            for (const QString& line : text.split(QLatin1Char('\n')))
                widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
            area.setWidth(std::min(area.width(), widest));
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(child)) {
            text = button->text();
        } else if (const auto* field = qobject_cast<const QLineEdit*>(child)) {
            text = field->text();
        }
        if (!text.trimmed().isEmpty())
            texts.emplace_back(text, area);
    }
    return texts;
}

class DetectionPlaceTest : public MainFrameTest {};

TEST_F(DetectionPlaceTest, TheDetectionWindowHidesNoTextOfTheSelectionDialog) {
    auto gate = std::make_shared<JobGate>(1);
    wrapDetectionObserver = GatedObserving(gate);
    chosenFile = QString::fromStdString(test::fixturePath("unicode/pstsdk-sample1.pst").string());
    Make();
    frame->resize(1200, 900);
    frame->show();
    messages.scripted.script({app::kAnswerYes});
    bool seen = false;
    DuringHeldDetection(*frame, *gate, [&](app::CTraversePstFile& dialog, QWidget& detection) {
        QCoreApplication::processEvents();
        // No caption: no title bar, and so no title.
        EXPECT_FALSE(detection.windowFlags().testFlag(Qt::WindowTitleHint));
        EXPECT_TRUE(detection.windowFlags().testFlag(Qt::CustomizeWindowHint));
        const QRect placed = detection.frameGeometry();
        const auto texts = ShownTexts(dialog);
        EXPECT_GE(texts.size(), 5u);
        for (const auto& [text, area] : texts)
            EXPECT_FALSE(placed.intersects(area)) << text.toStdString();
        seen = true;
    });
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace velmarq::testing

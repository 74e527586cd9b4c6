// The display-only text view: clicks and drags select nothing and move no caret, the wheel
// scrolls, no menu opens and the pointer over it is never changed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "ui/mail/my_rich_edit_ctrl.h"

namespace velmarq::ui {
namespace {

// One view goes through all the steps in turn, so each check also covers what the earlier clicks,
// drags and keys left behind.
TEST(MyRichEditCtrl, ShowsButIsNeverEditedSelectedOrPointedAt) {
    QWidget owner;
    auto* other = new QWidget(&owner);
    // The sibling can take focus and is given it first, so the later focus check shows that the
    // click moved focus to the view.
    other->setFocusPolicy(Qt::StrongFocus);
    auto* view = new CMyRichEditCtrl(&owner);
    view->setGeometry(0, 0, 300, 120);
    // 200 lines are far taller than a view 120 pixels high, which gives the scroll bar the range
    // that the wheel step needs.
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("line %1 of the message preview\n").arg(i);
    view->setPlainText(text);
    owner.resize(300, 150);
    owner.show();
    other->setFocus();
    QCoreApplication::processEvents();

    const QString shown = view->toPlainText();
    QWidget* viewport = view->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(80, 40));
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(view->textCursor().position(), 0);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(80, 40));
    // In an ordinary text view this drag would select from the first line down to a lower one.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(viewport, QPoint(200, 100));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(200, 100));
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_X);
    EXPECT_FALSE(view->textCursor().hasSelection());
    EXPECT_EQ(view->toPlainText(), shown);
    // Qt sets this attribute on a widget whose own cursor is set, so it must be absent from both
    // viewport and view.
    EXPECT_FALSE(viewport->testAttribute(Qt::WA_SetCursor));
    EXPECT_FALSE(view->testAttribute(Qt::WA_SetCursor));

    QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(80, 40));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    const int before = view->verticalScrollBar()->value();
    const QPoint at(80, 40);
    // An angle delta of -120 is one wheel notch towards the user, which raises the scroll value.
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_GT(view->verticalScrollBar()->value(), before);
}

}  // namespace
}  // namespace velmarq::ui

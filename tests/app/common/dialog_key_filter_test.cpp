// The shared key filters: the chosen keys neither close a dialog nor press its buttons, while a
// text field still takes what is typed into it.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <optional>

#include "app/common/dialog_key_filter.h"

namespace velmarq::app {
namespace {

enum class Focus { Field, Button };

struct KeyCase {
    std::optional<FilteredKeys> filter;
    Qt::Key key;
    Focus focus;
    bool closes;
    int clicks;
    QString typed;
};

// A dialog whose button would take Enter (auto-default) and ends the dialog when pressed. The
// filter goes in before the widgets, so buttons added later are caught too.
struct Dialog {
    explicit Dialog(std::optional<FilteredKeys> filter) {
        if (filter)
            DialogKeyFilter::Install(&dialog, *filter);
        auto* layout = new QVBoxLayout(&dialog);
        field = new QLineEdit(&dialog);
        button = new QPushButton("Go", &dialog);
        button->setAutoDefault(true);
        layout->addWidget(field);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, &dialog, [this] {
            ++clicks;
            dialog.accept();
        });
    }
    QDialog dialog;
    QLineEdit* field;
    QPushButton* button;
    int clicks = 0;
};

TEST(DialogKeyFilter, KeepsTheChosenKeysFromTheDialogAndItsButtons) {
    const auto all = FilteredKeys::EnterEscapeSpace;
    const auto enterEscape = FilteredKeys::EnterEscape;
    const std::optional<FilteredKeys> none;
    const KeyCase cases[] = {
        // Without a filter the harness sees the dialog end.
        {none, Qt::Key_Return, Focus::Field, true, 1, ""},
        {none, Qt::Key_Escape, Focus::Field, true, 0, ""},
        {none, Qt::Key_Space, Focus::Button, true, 1, ""},
        {all, Qt::Key_Space, Focus::Field, false, 0, " "},
        {all, Qt::Key_Space, Focus::Button, false, 0, ""},
        {all, Qt::Key_Return, Focus::Field, false, 0, ""},
        {all, Qt::Key_Enter, Focus::Field, false, 0, ""},
        {all, Qt::Key_Return, Focus::Button, false, 0, ""},
        {all, Qt::Key_Escape, Focus::Field, false, 0, ""},
        {all, Qt::Key_Escape, Focus::Button, false, 0, ""},
        {all, Qt::Key_A, Focus::Field, false, 0, "a"},
        {enterEscape, Qt::Key_Space, Focus::Field, false, 0, " "},
        {enterEscape, Qt::Key_Space, Focus::Button, true, 1, ""},
        {enterEscape, Qt::Key_Return, Focus::Field, false, 0, ""},
        {enterEscape, Qt::Key_Return, Focus::Button, false, 0, ""},
        {enterEscape, Qt::Key_Escape, Focus::Field, false, 0, ""},
        {enterEscape, Qt::Key_Escape, Focus::Button, false, 0, ""},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "filter " << (c.filter ? static_cast<int>(*c.filter) : -1) << " key "
                     << c.key << " on " << (c.focus == Focus::Field ? "field" : "button"));
        Dialog d(c.filter);
        d.dialog.show();
        QWidget* target = c.focus == Focus::Field ? static_cast<QWidget*>(d.field) : d.button;
        target->setFocus();
        QTest::keyClick(target, c.key);
        EXPECT_EQ(!d.dialog.isVisible(), c.closes);
        EXPECT_EQ(d.clicks, c.clicks);
        EXPECT_EQ(d.field->text(), c.typed);
    }
}

TEST(DialogKeyFilter, ALineEditStillReportsEnter) {
    Dialog d(FilteredKeys::EnterEscapeSpace);
    d.dialog.show();
    int returns = 0;
    QObject::connect(d.field, &QLineEdit::returnPressed, [&] { ++returns; });
    QTest::keyClick(d.field, Qt::Key_Return);
    EXPECT_EQ(returns, 1);
    EXPECT_TRUE(d.dialog.isVisible());
}

}  // namespace
}  // namespace velmarq::app

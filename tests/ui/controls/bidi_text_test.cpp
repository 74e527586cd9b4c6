// Right-to-left names and subjects in the left-to-right window: each keeps its own direction as
// a piece of the line, the list keeps its order, and text without right-to-left letters is left
// as it is.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTextLayout>

#include "ui/controls/bidi_text.h"

namespace velmarq::ui {
namespace {

const QString kDavid = QString::fromUtf8("\xd7\x93\xd7\x95\xd7\x93 \xd7\x9b\xd7\x94\xd7\x9f");
const QChar kOpen(0x2068);
const QChar kClose(0x2069);

TEST(BidiText, RightToLeftPiecesAreIsolatedAndTheRestLeftAsItIs) {
    const struct {
        QString text;
        QString list;
        QString single;
    } cases[] = {
        {QStringLiteral("J\u00fcrgen M\u00fcller; Ann"),
         QStringLiteral("J\u00fcrgen M\u00fcller; Ann"),
         QStringLiteral("J\u00fcrgen M\u00fcller; Ann")},
        {kDavid + QStringLiteral("; J\u00fcrgen M\u00fcller"),
         kOpen + kDavid + kClose + QStringLiteral("; ") + kOpen +
             QStringLiteral("J\u00fcrgen M\u00fcller") + kClose,
         kOpen + kDavid + QStringLiteral("; J\u00fcrgen M\u00fcller") + kClose},
        {QStringLiteral(" ; ") + kDavid + QStringLiteral(" "),
         QStringLiteral(" ; ") + kOpen + kDavid + kClose + QStringLiteral(" "),
         kOpen + QStringLiteral(" ; ") + kDavid + QStringLiteral(" ") + kClose},
        {QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsolatedList(c.text), c.list) << c.text.toStdString();
        EXPECT_EQ(IsolatedText(c.text), c.single) << c.text.toStdString();
    }
}

// The line stays left to right: the Hebrew name comes first from the left, as it comes first in
// the list, and a line edit or label keeps the text at its left edge.
TEST(BidiText, TheListKeepsItsOrderAndItsPlace) {
    const QString shown = IsolatedList(kDavid + QStringLiteral("; J\u00fcrgen M\u00fcller"));
    EXPECT_FALSE(shown.isRightToLeft());
    QTextLayout layout(shown, QFont());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // The Hebrew name's first letter is drawn left of the German name's.
    const qreal david = line.cursorToX(1);
    const qreal juergen = line.cursorToX(shown.indexOf(QLatin1Char('J')) + 1);
    EXPECT_LT(david, juergen);

    QLineEdit field;
    field.setText(shown);
    EXPECT_EQ(field.isRightToLeft(), false);
    QLabel label(IsolatedText(kDavid));
    EXPECT_FALSE(label.text().isRightToLeft());
}

}  // namespace
}  // namespace velmarq::ui

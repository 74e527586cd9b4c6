// Browsing every sample file through the real window, after either scan: each mail folder picked,
// each of its rows selected in the mail list in turn, and the reading pane held against the
// preview the engine sent for that row.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/main_frame.h"
#include "store/model/html_text.h"
#include "store/rtf/rtf_reader.h"
#include "tests/app/shell/mail_road_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/preview_recording_sink.h"
#include "ui/controls/list_ctrl_hidden_sb.h"
#include "ui/mail/explorer1.h"
#include "ui/mail/mail_report_ctrl.h"
#include "ui/mail/mail_rows_model.h"
#include "ui/mail/mail_view.h"
#include "ui/mail/reading_pane_form_view.h"

namespace velmarq::testing {
namespace {

// Scans a sample file through the real main window, then selects each row of its mail folders and
// compares the reading pane with the preview the engine sent. A recording sink wrapped around the
// engine's own supplies the expected side, so the pane is held against the data that reached it
// and not against stored results. Selecting a row starts work that ends later, so each step waits
// in Settle() before anything is read. The number of records before and after a selection tells
// whether a preview came for that row. A case names the file and whether the advance scan follows
// the first one.
struct BrowseCase {
    const char* fixture;
    bool advanceScan;
};

// Test names may hold only letters, digits and underscores, and must be unique; the suffix
// separates the two runs of one file. "unicode/empty-store.pst" without the advance scan becomes
// "unicode_empty_store_pst_normal".
std::string CaseName(const ::testing::TestParamInfo<BrowseCase>& info) {
    std::string name = info.param.fixture;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name + (info.param.advanceScan ? "_advance" : "_normal");
}

// Runs of white space (the no-break space included) become one blank; the ends are trimmed.
QString Squeezed(QString text) {
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    // U+FFFC stands for an embedded object, such as an image, in Qt's rich text; as a blank it
    // cannot stick to a neighbouring word.
    text.replace(QChar(0xFFFC), QLatin1Char(' '));
    return text.simplified();
}

// True when every word of `expected` shows in `shown`, in order.
bool WordsShownInOrder(const QString& expected, const QString& shown, QString* missing) {
    const QString haystack = Squeezed(shown);
    qsizetype from = 0;
    // An expected text without words gives true, whatever is shown.
    for (const QString& word : Squeezed(expected).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype at = haystack.indexOf(word, from);
        if (at < 0) {
            *missing = word;
            return false;
        }
        // Searching on from the end of the match enforces the order and makes a repeated word
        // appear again: "a b a" is not found in "a b". Matching is by substring, and extra text
        // between the words is allowed.
        from = at + word.size();
    }
    return true;
}

// The explicit length keeps text after an embedded null character.
QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

class BrowseRoadTest : public MailRoadFixture, public ::testing::WithParamInterface<BrowseCase> {
  public:
    void SetUp() override {
        WindowRoadFixture::SetUp();
        // Set here, before the test calls Make(). The lambda copies the shared pointer, so the
        // records stay alive as long as any sink that writes to them, even past the end of the
        // fixture.
        wrapEngineSink = [records = m_records](std::shared_ptr<engine::EngineSink> inner) {
            return std::make_shared<PreviewRecordingSink>(std::move(inner), records);
        };
    }

    template <class Widget>
    Widget* Child(const char* name) const {
        // Parts are found by object name, so renaming one in the pane breaks these checks although
        // the pane still works.
        auto* child = Pane().findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // The pane shows exactly the engine's preview of the mail.
    void ExpectPaneShows(const engine::ItemContentRecord& record, const std::string& where) {
        SCOPED_TRACE(where);
        ui::CReadingPaneFormView& pane = Pane();
        EXPECT_EQ(Child<QLabel>("subjectText")->text(), Utf8(record.strSubject));
        EXPECT_EQ(Child<QLabel>("fromText")->text(), Utf8(record.strFrom));
        EXPECT_EQ(Child<QLineEdit>("toText")->text(), Utf8(record.strTo));
        EXPECT_EQ(Child<QLineEdit>("ccText")->text(), Utf8(record.strCc));
        // isHidden() reads the part's own flag, so the result does not depend on whether its
        // parents are on screen.
        EXPECT_EQ(Child<QLabel>("ccLabel")->isHidden(), record.strCc.empty());
        EXPECT_EQ(Child<QLineEdit>("ccText")->isHidden(), record.strCc.empty());

        EXPECT_EQ(Child<QLabel>("attachmentLabel")->isHidden(), record.arrAttachmentNames.empty());
        EXPECT_EQ(pane.attachmentList()->isHidden(), record.arrAttachmentNames.empty());
        std::vector<QString> expectedNames;
        // Names go through the pane's own formatting function, so this comparison covers which
        // attachments are listed and in what order, not how a name is formatted.
        for (const std::string& name : record.arrAttachmentNames)
            expectedNames.push_back(ui::CReadingPaneFormView::AttachmentListName(name));
        std::vector<QString> listed;
        for (int row = 0; row < pane.attachmentList()->count(); ++row)
            listed.push_back(pane.attachmentList()->item(row)->text());
        EXPECT_EQ(listed, expectedNames);

        QPlainTextEdit* text = pane.textView();
        ui::CExplorer1* html = pane.htmlView();
        QString missing;
        // The branches follow the pane's order of preference: plain text, then HTML, then RTF. A
        // mail with both text and HTML must therefore show the text view.
        if (!record.strText.empty()) {
            EXPECT_FALSE(text->isHidden());
            EXPECT_TRUE(html->isHidden());
            QString expected = Utf8(record.strText);
            // The pair is replaced before the lone carriage return; the other way round, "a\r\nb"
            // would become "a\n\nb" and gain an empty line.
            expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            expected.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            EXPECT_EQ(text->toPlainText(), expected);
        } else if (!record.strHtml.empty() || !record.strHtmlBytes.empty()) {
            EXPECT_TRUE(text->isHidden());
            EXPECT_FALSE(html->isHidden());
            // Rendering changes spacing and line breaks, so the words are compared and not the
            // exact text.
            EXPECT_TRUE(WordsShownInOrder(Utf8(store::htmlToText(record.strHtml)),
                                          html->toPlainText(), &missing))
                << "missing word: " << missing.toStdString();
        } else if (!record.strRtf.empty()) {
            // An RTF body can turn out to hold plain text or HTML, and the kind reported by the
            // reader decides which of the two views must show it.
            const store::RtfContent body = store::readRtfForDisplay(record.strRtf);
            if (body.kind == store::RtfContentKind::Text) {
                EXPECT_FALSE(text->isHidden());
                EXPECT_TRUE(WordsShownInOrder(Utf8(body.text), text->toPlainText(), &missing))
                    << "missing word: " << missing.toStdString();
            } else {
                EXPECT_FALSE(html->isHidden());
                EXPECT_TRUE(WordsShownInOrder(Utf8(store::htmlToText(body.text)),
                                              html->toPlainText(), &missing))
                    << "missing word: " << missing.toStdString();
            }
        } else {
            // With no body at all, the HTML view is the one checked for being blank, so nothing of
            // an earlier mail may remain in it.
            EXPECT_TRUE(text->isHidden());
            EXPECT_TRUE(Squeezed(html->toPlainText()).isEmpty());
        }
    }

    // Created with the fixture object, so it already exists when SetUp() hands it to the sink
    // wrapper.
    std::shared_ptr<PreviewRecordingSink::Records> m_records =
        std::make_shared<PreviewRecordingSink::Records>();
};

TEST_P(BrowseRoadTest, EveryMailOfEveryFolderShowsAsTheEnginePreviewedIt) {
    Make();
    frame->resize(1100, 760);
    frame->show();
    ASSERT_TRUE(OpenAndScan(test::fixturePath(GetParam().fixture)));
    // The advance scan runs in the same window, on top of the finished first scan.
    if (GetParam().advanceScan) {
        ASSERT_TRUE(AdvanceScan());
    }
    ASSERT_TRUE(Settle());

    std::size_t mailsShown = 0;
    for (const app::itemsintreeview& folder : state().folders()) {
        // Folders whose items are not a mail chain give null here and are skipped, as are empty
        // ones.
        const auto* rows = std::get_if<app::MailChain>(&folder.pItems);
        if (!rows || folder.nItemCount == 0)
            continue;
        const std::string where = GetParam().fixture + std::string(" / ") + folder.name;
        frame->ShowFolderItems(folder.hItem);
        ASSERT_TRUE(Settle());
        ui::CMailView& view = MailView();
        ASSERT_EQ(view.rowsModel().rowCount(), static_cast<int>(rows->size())) << where;

        // The grid's model is walked instead of rowsModel(), because it also has rows for group
        // captions; CurrentRow() gives null for those.
        QAbstractItemModel* model = view.grid().model();
        for (int i = 0; i < model->rowCount(); ++i) {
            const std::size_t before = m_records->size();
            const QModelIndex index = model->index(i, 0);
            // Selecting a row that is already current changes nothing, so no new preview need
            // come. Its record may date from the opening of the folder, and the missing-preview
            // check below must not apply.
            const bool wasCurrent = view.grid().currentIndex().row() == i;
            view.grid().setCurrentIndex(index);
            ASSERT_TRUE(Settle());
            const app::MailItemSummary* row = view.CurrentRow();
            if (!row)
                continue;  // a group's caption
            const std::string at = where + " / row " + std::to_string(i) + " " + row->strSubject;
            // Rows of another kind are not compared with a record; if their summary has text, the
            // pane just has to show some.
            if (row->nKind != 1) {
                if (!row->strText.empty()) {
                    EXPECT_FALSE(Pane().textView()->toPlainText().isEmpty()) << at;
                }
                continue;
            }
            if (m_records->size() == before && !wasCurrent) {
                // Nothing came for the row: the pane stays empty rather than keep another mail.
                EXPECT_TRUE(Child<QLabel>("subjectText")->text().isEmpty()) << at;
                continue;
            }
            ASSERT_FALSE(m_records->empty()) << at;
            // Settle() has finished, so the newest record is the one for the current row.
            ExpectPaneShows(m_records->back(), at);
            ++mailsShown;
        }
    }
    // The samples with mail show some; the empty store and the damaged file (whose only
    // recoverable item is a task) show none.
    const std::string fixture = GetParam().fixture;
    // rfind with position 0 matches only at the start, so it tests for the "damaged/" prefix. The
    // equality works both ways: those two samples must show no mail, and the others at least one.
    EXPECT_EQ(mailsShown > 0,
              fixture != "unicode/empty-store.pst" && fixture.rfind("damaged/", 0) != 0);
}

// Each file is run with and without the advance scan, except the empty store, which has the normal
// run alone.
const BrowseCase kCases[] = {
    {"unicode/aspose-source-all-kinds.pst", false},
    {"unicode/aspose-source-all-kinds.pst", true},
    {"unicode/empty-store.pst", false},
    {"unicode/iped-test_sample.pst", false},
    {"unicode/iped-test_sample.pst", true},
    {"unicode/java-libpst-dist-list.pst", false},
    {"unicode/java-libpst-dist-list.pst", true},
    {"unicode/pstsdk-sample1.pst", false},
    {"unicode/pstsdk-sample1.pst", true},
    {"unicode/pstsdk-submessage.pst", false},
    {"unicode/pstsdk-submessage.pst", true},
    {"unicode/pstsdk-test_unicode.pst", false},
    {"unicode/pstsdk-test_unicode.pst", true},
    {"unicode/ruby-msg-attachAndInline.pst", false},
    {"unicode/ruby-msg-attachAndInline.pst", true},
    {"unicode/ruby-msg-msgInMsg.pst", false},
    {"unicode/ruby-msg-msgInMsg.pst", true},
    {"ansi/pstsdk-sample2.pst", false},
    {"ansi/pstsdk-sample2.pst", true},
    {"ansi/pstsdk-test_ansi.pst", false},
    {"ansi/pstsdk-test_ansi.pst", true},
    {"damaged/aspose-bbt-root-overwritten.pst", false},
    {"damaged/aspose-bbt-root-overwritten.pst", true},
};
INSTANTIATE_TEST_SUITE_P(Samples, BrowseRoadTest, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace velmarq::testing

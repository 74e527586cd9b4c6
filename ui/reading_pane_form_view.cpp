/*
 * Lays out a mail's header, attachments and body in one pane and swaps their contents as mails are
 * selected. ShowMailItem replaces everything the previous mail left: the header texts, then the
 * body in one of two views that share a grid cell, then the attachment rows. Each row number is
 * also the index into the list of files, which is how a double click finds what to open. The first
 * show enters the pane in the frame's state and empties it. An event filter on the pane and its
 * descendants holds back the copy and select-all keys.
 */
#include "ui/reading_pane_form_view.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QUrl>

#include <algorithm>

#include "app/dialog_look.h"
#include "app/file_type_icons.h"
#include "app/recovery_state.h"
#include "app/res_text.h"
#include "app/view_frame.h"
#include "store/rtf/rtf_reader.h"
#include "ui/attachment_rows.h"
#include "ui/explorer1.h"
#include "ui/list_ctrl_hidden_sb.h"

namespace velmarq::ui {
namespace {

constexpr int kSubjectLabelText = 20025;
constexpr int kFromLabelText = 20026;
constexpr int kToLabelText = 20027;
constexpr int kCcLabelText = 20028;
constexpr int kAttachmentsLabelText = 20029;

// The places of the pane in dialog units: the header's margin, the attachment list's height and
// the gap above the body.
constexpr int kMarginUnits = 7;
constexpr int kAttachmentListUnits = 21;
constexpr int kBodyGapUnits = 5;
// Already in pixels, so unlike the values above it does not grow with the dialog font.
constexpr int kBodyLeftPixels = 3;

// Select-all and copy by keyboard do nothing in the pane: Ctrl with A, C, keypad 1 or keypad 3.
bool IsSwallowedKey(const QKeyEvent& key) {
    // Further modifiers make no difference: Ctrl+Shift+C is swallowed as well.
    if (!(key.modifiers() & Qt::ControlModifier))
        return false;
    switch (key.key()) {
        case Qt::Key_A:
        case Qt::Key_C:
            return true;
        case Qt::Key_1:
        case Qt::Key_3:
            // The keypad digits share their key codes with the main row, and the keypad modifier
            // alone tells them apart; Ctrl+1 on the main row passes through.
            return (key.modifiers() & Qt::KeypadModifier) != 0;
        default:
            return false;
    }
}

QLabel* BoldLabel(int textId, QWidget* parent) {
    auto* label = new QLabel(app::ResText(textId), parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// A header text from the mailbox: never read as markup, and never wider than the pane.
QLabel* TextField(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// A line edit keeps a long address list in one row and can still be scrolled sideways, which a
// label cannot.
QLineEdit* AddressField(const char* name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setReadOnly(true);
    field->setContextMenuPolicy(Qt::NoContextMenu);
    return field;
}

// The length is passed along, so a zero byte inside mailbox text does not cut it short; invalid
// UTF-8 turns into replacement characters.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CReadingPaneFormView::CReadingPaneFormView(app::IViewFrame& frame, QWidget* parent)
    : QWidget(parent), m_frame(frame) {
    app::SetWhiteBackground(this);
    const int margin = app::DialogUnitsToPixels(kMarginUnits, kMarginUnits, this).width();

    auto* header = new QGridLayout;
    header->setContentsMargins(margin, margin, 0, 0);
    header->setColumnStretch(1, 1);
    m_subject = TextField("subjectText", this);
    m_from = TextField("fromText", this);
    m_to = AddressField("toText", this);
    m_cc = AddressField("ccText", this);
    m_ccLabel = BoldLabel(kCcLabelText, this);
    m_ccLabel->setObjectName(QStringLiteral("ccLabel"));
    header->addWidget(BoldLabel(kSubjectLabelText, this), 0, 0);
    header->addWidget(m_subject, 0, 1);
    header->addWidget(BoldLabel(kFromLabelText, this), 1, 0);
    header->addWidget(m_from, 1, 1);
    header->addWidget(BoldLabel(kToLabelText, this), 2, 0);
    header->addWidget(m_to, 2, 1);
    header->addWidget(m_ccLabel, 3, 0);
    header->addWidget(m_cc, 3, 1);

    // The rows keep their places while hidden: the body starts below the attachment row always.
    for (QWidget* part : {static_cast<QWidget*>(m_ccLabel), static_cast<QWidget*>(m_cc)}) {
        // sizePolicy() returns a copy, so the change takes effect only once it is set back on the
        // control.
        QSizePolicy policy = part->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        part->setSizePolicy(policy);
    }

    m_attachmentLabel = BoldLabel(kAttachmentsLabelText, this);
    m_attachmentLabel->setObjectName(QStringLiteral("attachmentLabel"));
    m_attachments = new CListCtrlHiddenSB(this);
    m_attachments->setObjectName(QStringLiteral("attachmentList"));
    m_attachments->setViewMode(QListView::ListMode);
    // Names run from left to right and wrap, so several short ones share a line of this low list;
    // Adjust lays them out again when the pane is resized.
    m_attachments->setFlow(QListView::LeftToRight);
    m_attachments->setWrapping(true);
    m_attachments->setResizeMode(QListView::Adjust);
    m_attachments->setIconSize(QSize(16, 16));
    m_attachments->setSelectionMode(QAbstractItemView::SingleSelection);
    m_attachments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_attachments->setFixedHeight(app::DialogUnitsToPixels(0, kAttachmentListUnits, this).height());
    for (QWidget* part :
         {static_cast<QWidget*>(m_attachmentLabel), static_cast<QWidget*>(m_attachments)}) {
        QSizePolicy policy = part->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        part->setSizePolicy(policy);
    }
    auto* attachmentRow = new QHBoxLayout;
    attachmentRow->setContentsMargins(margin, 0, 0, 0);
    attachmentRow->addWidget(m_attachmentLabel);
    attachmentRow->addWidget(m_attachments, 1);
    // The row is looked up at the moment of the click and used as an index into m_attachmentFiles,
    // so the rows must never be sorted or moved on their own.
    connect(m_attachments, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OnDblclkAttachmentList(m_attachments->row(item)); });

    m_bodyText = new QPlainTextEdit(this);
    m_bodyText->setObjectName(QStringLiteral("bodyText"));
    m_bodyText->setReadOnly(true);
    m_bodyText->setContextMenuPolicy(Qt::NoContextMenu);
    m_bodyText->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The text view starts hidden and the HTML view visible, the same arrangement ClearItem
    // returns to.
    m_bodyText->hide();
    m_bodyHtml = new CExplorer1(this);
    m_bodyHtml->setObjectName(QStringLiteral("bodyHtml"));
    m_bodyHtml->setContextMenuPolicy(Qt::NoContextMenu);
    m_bodyHtml->SetOpener([this](const QUrl& url) { return m_frame.OpenUrl(url); });
    // Both views take the one body place; only one shows at a time.
    auto* body = new QGridLayout;
    body->setContentsMargins(kBodyLeftPixels,
                             app::DialogUnitsToPixels(0, kBodyGapUnits, this).height(), 0, 0);
    body->addWidget(m_bodyText, 0, 0);
    body->addWidget(m_bodyHtml, 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(app::DialogUnitsToPixels(0, 2, this).height());
    layout->addLayout(header);
    layout->addLayout(attachmentRow);
    layout->addLayout(body, 1);

    // By now the controls above exist, so one walk reaches them all; those created later come in
    // through ChildAdded.
    WatchKeys(this);
}

CReadingPaneFormView::~CReadingPaneFormView() = default;

QString CReadingPaneFormView::AttachmentListName(const std::string& name) {
    // Without the ui:: qualifier the name would find this member again, and the call would recurse
    // without end.
    return ui::AttachmentListName(name);
}

void CReadingPaneFormView::ShowMailItem(const engine::ItemContentRecord& content) {
    m_bodyText->clear();
    m_to->setText(FromUtf8(content.strTo));
    // setText leaves the cursor at the end, which would scroll a long list to its last address;
    // position 0 brings the first one into view.
    m_to->setCursorPosition(0);
    m_from->setText(FromUtf8(content.strFrom));
    m_subject->setText(FromUtf8(content.strSubject));
    m_cc->setText(FromUtf8(content.strCc));
    m_cc->setCursorPosition(0);
    const bool hasCc = !content.strCc.empty();
    m_ccLabel->setVisible(hasCc);
    m_cc->setVisible(hasCc);

    // Read from the state for each mail, so a folder changed since OnInitialUpdate is picked up
    // before the body loads.
    m_bodyHtml->SetResourceFolder(m_frame.state().m_szTempFolder);
    // The first body found wins, in the order plain text, HTML, RTF. A mail that has both text and
    // HTML is shown as text, and one with no body gets an empty page.
    if (!content.strText.empty()) {
        ShowPlainBody(FromUtf8(content.strText));
    } else if (!content.strHtml.empty() || !content.strHtmlBytes.empty()) {
        ShowHtmlBody();
        // The record carries no internet code page: a page without its own declaration is shown
        // from the text the engine read in that page.
        m_bodyHtml->ShowHtmlBytes(content.strHtmlBytes, content.strHtml, 0);
    } else if (!content.strRtf.empty()) {
        // The reader decides which view is used: a result of kind Text goes to the plain view, and
        // any other result is handed to the HTML view as a page.
        const store::RtfContent rtf = store::readRtfForDisplay(content.strRtf);
        if (rtf.kind == store::RtfContentKind::Text) {
            ShowPlainBody(FromUtf8(rtf.text));
        } else {
            ShowHtmlBody();
            m_bodyHtml->ShowHtml(rtf.text);
        }
    } else {
        ShowHtmlBody();
        m_bodyHtml->ShowEmptyPage();
    }

    // Emptied before the early return below, so that a mail without attachments does not leave the
    // previous mail's files open to a double click.
    m_attachments->clear();
    m_attachmentNames.clear();
    m_attachmentFiles.clear();
    // The names decide whether the row is shown; paths without names would not appear.
    if (content.arrAttachmentNames.empty()) {
        m_attachmentLabel->hide();
        m_attachments->hide();
        return;
    }
    m_attachments->SetHideScrollBars(true, CListCtrlHiddenSB::kHideHorizontal);
    m_attachmentLabel->show();
    m_attachments->show();
    // Must be set before the loop, because AddAttachmentRow looks up each row's file here by
    // index.
    m_attachmentFiles = content.arrAttachmentPaths;
    for (std::size_t i = 0; i < content.arrAttachmentNames.size(); ++i) {
        const QString name = AttachmentListName(content.arrAttachmentNames[i]);
        AddAttachmentRow(static_cast<int>(i), name);
        m_attachmentNames.push_back(name);
    }
}

// The HTML view is emptied as well as hidden, so the previous mail's page does not stay loaded
// behind the text.
void CReadingPaneFormView::ShowPlainBody(const QString& text) {
    m_bodyHtml->hide();
    m_bodyHtml->ShowEmptyPage();
    m_bodyText->show();
    m_bodyText->setPlainText(text);
}

// Switches the views but leaves the old page in place, so the caller has to load a page or the
// empty one right after.
void CReadingPaneFormView::ShowHtmlBody() {
    m_bodyText->clear();
    m_bodyText->hide();
    m_bodyHtml->show();
}

// There may be fewer paths than names. With three names and two paths, row 2 is still listed, but
// with an empty path, and a double click on it does nothing because 2 is not below the file count.
void CReadingPaneFormView::AddAttachmentRow(int index, const QString& name) {
    const std::filesystem::path file = static_cast<std::size_t>(index) < m_attachmentFiles.size()
                                           ? m_attachmentFiles[static_cast<std::size_t>(index)]
                                           : std::filesystem::path();
    AddAttachmentListRow(*m_attachments, m_frame.fileTypeIcons(), index, name, file);
}

void CReadingPaneFormView::OnDblclkAttachmentList(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= m_attachmentFiles.size())
        return;
    // A copy, since ShowMailItem or ClearItem can replace the list while the functions below still
    // refer to the file.
    const std::filesystem::path file = m_attachmentFiles[static_cast<std::size_t>(row)];
    OpenListedAttachment(
        m_frame, this, file,
        [this, file] {
            // Searches by path, not by row, so the answer holds for the list as it is when asked:
            // false once another mail's files have replaced this one.
            return std::ranges::find(m_attachmentFiles, file) != m_attachmentFiles.end();
        },
        [this](const std::filesystem::path& kept) { m_frame.KeepShownAttachment(kept); });
}

// Besides blanking the texts, this drops the file list, so no earlier attachment can be opened
// from the empty pane. The HTML view is left visible with an empty page, whichever view the last
// mail used.
void CReadingPaneFormView::ClearItem() {
    m_from->clear();
    m_to->clear();
    m_subject->clear();
    m_cc->clear();
    m_bodyText->clear();
    m_bodyText->hide();
    m_bodyHtml->ShowEmptyPage();
    m_bodyHtml->show();
    m_attachments->clear();
    m_attachmentNames.clear();
    m_attachmentFiles.clear();
}

void CReadingPaneFormView::OnInitialUpdate() {
    m_frame.state().m_hReadingPane = this;
    m_bodyHtml->SetResourceFolder(m_frame.state().m_szTempFolder);
    ClearItem();
}

void CReadingPaneFormView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_bInitialUpdateDone) {
        // Set before the call, so a show event arriving during the update does not start it again.
        // Later shows, such as after hiding the pane, skip it and keep the mail on display.
        m_bInitialUpdateDone = true;
        OnInitialUpdate();
    }
}

// findChildren goes through all levels, which also reaches the viewports inside the views, where
// key events may land. Calling this twice for one object is harmless: Qt moves an installed filter
// to the front instead of adding it again.
void CReadingPaneFormView::WatchKeys(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->findChildren<QObject*>())
        child->installEventFilter(this);
}

bool CReadingPaneFormView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        // The event may come while the child is still being constructed. Parts it adds afterwards
        // are caught too, because the child itself is watched from here on.
        case QEvent::ChildAdded:
            // Controls added later (the views' own parts among them) are filtered too.
            WatchKeys(static_cast<QChildEvent*>(event)->child());
            break;
        case QEvent::ShortcutOverride:
            // Taken here so that no shortcut of the window acts on the key either.
            if (IsSwallowedKey(*static_cast<QKeyEvent*>(event))) {
                // An accepted override makes Qt deliver the key as an ordinary press instead of a
                // shortcut; the KeyPress case then swallows that press before the focused view can
                // copy or select.
                event->accept();
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (IsSwallowedKey(*static_cast<QKeyEvent*>(event)))
                return true;
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace velmarq::ui

/*
 * Shows one mail: a header grid with subject, sender and recipients, a row of attachments, and a
 * body that fills the rest. The constructor builds the parts, the first show event registers the
 * pane in the frame's state and empties it, and after that ShowMailItem and ClearItem replace the
 * contents. The attachment list, its names and its file paths share one index, so they are cleared
 * and filled together. Opening links and attachments goes through the frame. An event filter over
 * the pane's object tree stops the select-all and copy keys before a child acts on them.
 */
#include "ui/mail/reading_pane_form_view.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QPlainTextEdit>
#include <QUrl>

#include <algorithm>

#include "app/common/dialog_look.h"
#include "app/common/file_type_icons.h"
#include "app/common/res_text.h"
#include "app/filing/recovery_state.h"
#include "app/windows/view_frame.h"
#include "ui/controls/bidi_text.h"
#include "ui/controls/list_ctrl_hidden_sb.h"
#include "ui/controls/window_event_filter.h"
#include "ui/mail/attachment_rows.h"
#include "ui/mail/explorer1.h"
#include "ui/mail/item_body_view.h"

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
// A lower limit only: the constructor takes the larger of this and the height of two rows. If the
// units come to 34 pixels and two rows need 40, the list is 40 high.
constexpr int kAttachmentListUnits = 21;
constexpr int kBodyGapUnits = 5;
constexpr int kBodyLeftPixels = 3;

// Select-all and copy by keyboard do nothing in the pane: Ctrl with A, C, keypad 1 or keypad 3.
bool IsSwallowedKey(const QKeyEvent& key) {
    // Only Ctrl has to be down, other modifiers do not matter: Ctrl+Shift+C is swallowed as well.
    if (!(key.modifiers() & Qt::ControlModifier))
        return false;
    switch (key.key()) {
        case Qt::Key_A:
        case Qt::Key_C:
            return true;
        case Qt::Key_1:
        case Qt::Key_3:
            // The digits count only from the keypad; Ctrl+1 on the main keyboard passes through.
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
    // With an ignored width the layout disregards the length of the text, so a long subject is cut
    // off instead of widening the pane.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// A line edit, unlike a label, can be scrolled along a long list of addresses. Its own menu is off
// because it would offer the Copy and Select All that the keys refuse.
QLineEdit* AddressField(const char* name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setReadOnly(true);
    field->setContextMenuPolicy(Qt::NoContextMenu);
    return field;
}

QString FromUtf8(const std::string& text) {
    // The length is passed along, so a zero byte inside the text does not end it early. Bytes that
    // are not valid UTF-8 become replacement characters.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CReadingPaneFormView::CReadingPaneFormView(app::IViewFrame& frame, QWidget* parent)
    : QWidget(parent), m_frame(frame) {
    app::SetWhiteBackground(this);
    const int margin = app::DialogUnitsToPixels(kMarginUnits, kMarginUnits, this).width();

    auto* header = new QGridLayout;
    header->setContentsMargins(margin, margin, 0, 0);
    // The field column takes all spare width; the label column stays as wide as its widest label.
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
        QSizePolicy policy = part->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        part->setSizePolicy(policy);
    }

    m_attachmentLabel = BoldLabel(kAttachmentsLabelText, this);
    m_attachmentLabel->setObjectName(QStringLiteral("attachmentLabel"));
    m_attachments = MakeAttachmentList(this);
    // Two whole rows: a second row is never shown in part.
    m_attachments->setFixedHeight(
        std::max(app::DialogUnitsToPixels(0, kAttachmentListUnits, this).height(),
                 AttachmentRowsHeight(*m_attachments, 2)));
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
    // The signal carries the item, while names and files are found by number, so the item is
    // turned into its row first.
    connect(m_attachments, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OnDblclkAttachmentList(m_attachments->row(item)); });

    m_body = new CItemBodyView(this);
    // Both views belong to m_body; the pointers are kept so that ClearItem and the resource folder
    // can reach them directly.
    m_bodyText = m_body->textView();
    m_bodyHtml = m_body->htmlView();
    m_bodyHtml->SetOpener([this](const QUrl& url) { return m_frame.OpenUrl(url); });
    auto* body = new QGridLayout;
    body->setContentsMargins(kBodyLeftPixels,
                             app::DialogUnitsToPixels(0, kBodyGapUnits, this).height(), 0, 0);
    body->addWidget(m_body, 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(app::DialogUnitsToPixels(0, 2, this).height());
    layout->addLayout(header);
    layout->addLayout(attachmentRow);
    // The only stretch in the column, so extra height goes to the body while the header and
    // attachments keep theirs.
    layout->addLayout(body, 1);

    // Comes last, so that the parts made above are already in the object tree it is given.
    WatchKeys(this);
}

CReadingPaneFormView::~CReadingPaneFormView() = default;

QString CReadingPaneFormView::AttachmentListName(const std::string& name) {
    // The ui:: is needed: without it the name would find this member itself, and the call would
    // never end.
    return ui::AttachmentListName(name);
}

void CReadingPaneFormView::ShowMailItem(const engine::ItemContentRecord& content) {
    m_bodyText->clear();
    // A right-to-left name or subject keeps its direction without turning the line around.
    m_to->setText(IsolatedList(FromUtf8(content.strTo)));
    // Setting the text leaves the cursor at its end, which would show the tail of a long list.
    // Moving it to 0 shows the first address.
    m_to->setCursorPosition(0);
    m_from->setText(IsolatedText(FromUtf8(content.strFrom)));
    m_subject->setText(IsolatedText(FromUtf8(content.strSubject)));
    m_cc->setText(IsolatedList(FromUtf8(content.strCc)));
    m_cc->setCursorPosition(0);
    // An empty Cc hides label and field, but their row keeps its height, so the parts below do not
    // move from mail to mail.
    const bool hasCc = !content.strCc.empty();
    m_ccLabel->setVisible(hasCc);
    m_cc->setVisible(hasCc);

    // Handed over again for each mail and before the body, so that the HTML view has the current
    // folder when the page is filled.
    m_bodyHtml->SetResourceFolder(m_frame.state().m_szTempFolder);
    m_body->ShowMailBody(content);

    // Emptied before the check for attachments, so that a mail without any leaves no names or
    // files of the previous one behind.
    m_attachments->clear();
    m_attachmentNames.clear();
    m_attachmentFiles.clear();
    if (content.arrAttachmentNames.empty()) {
        m_attachmentLabel->hide();
        m_attachments->hide();
        return;
    }
    m_attachments->SetHideScrollBars(true, CListCtrlHiddenSB::kHideHorizontal);
    m_attachmentLabel->show();
    m_attachments->show();
    // Must be set before the loop, because AddAttachmentRow looks up each row's file in it.
    m_attachmentFiles = content.arrAttachmentPaths;
    for (std::size_t i = 0; i < content.arrAttachmentNames.size(); ++i) {
        const QString name = AttachmentListName(content.arrAttachmentNames[i]);
        AddAttachmentRow(static_cast<int>(i), name);
        m_attachmentNames.push_back(name);
    }
}

void CReadingPaneFormView::AddAttachmentRow(int index, const QString& name) {
    // There may be fewer paths than names. With three names and two paths, row 2 is still listed,
    // with an empty path.
    const std::filesystem::path file = static_cast<std::size_t>(index) < m_attachmentFiles.size()
                                           ? m_attachmentFiles[static_cast<std::size_t>(index)]
                                           : std::filesystem::path();
    AddAttachmentListRow(*m_attachments, m_frame.fileTypeIcons(), index, name, file);
}

void CReadingPaneFormView::OnDblclkAttachmentList(int row) {
    // The name falls back to an empty text for a row outside the list. The last argument lets the
    // opened attachment's file be reported to the frame as one to keep.
    OpenListedAttachment(
        m_frame, this, m_attachmentFiles, row,
        row >= 0 && static_cast<std::size_t>(row) < m_attachmentNames.size()
            ? m_attachmentNames[static_cast<std::size_t>(row)]
            : QString(),
        [this](const std::filesystem::path& kept) { m_frame.KeepShownAttachment(kept); });
}

void CReadingPaneFormView::ClearItem() {
    m_from->clear();
    m_to->clear();
    m_subject->clear();
    m_cc->clear();
    m_bodyText->clear();
    // The empty state is always the HTML view with a blank page, whichever view the last mail
    // used.
    m_bodyText->hide();
    m_bodyHtml->ShowEmptyPage();
    m_bodyHtml->show();
    m_attachments->clear();
    m_attachmentNames.clear();
    m_attachmentFiles.clear();
}

void CReadingPaneFormView::OnInitialUpdate() {
    // From here on the frame's state can lead others to this pane. That happens at the first
    // showing, not at construction.
    m_frame.state().m_hReadingPane = this;
    m_bodyHtml->SetResourceFolder(m_frame.state().m_szTempFolder);
    ClearItem();
}

void CReadingPaneFormView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_bInitialUpdateDone) {
        // Set before the call, so that a show event arriving during the first update does not
        // start it a second time.
        m_bInitialUpdateDone = true;
        OnInitialUpdate();
    }
}

void CReadingPaneFormView::WatchKeys(QObject* object) {
    // The pane is the filter for the whole tree, because a key press goes to the child that has
    // the focus, not to the pane.
    WatchObjectTree(object, this);
}

bool CReadingPaneFormView::eventFilter(QObject* watched, QEvent* event) {
    // Returning true ends the event here, so the focused child never sees the key. Everything else
    // takes its normal way.
    if (TakeSwallowedKey(this, event, IsSwallowedKey))
        return true;
    return QWidget::eventFilter(watched, event);
}

}  // namespace velmarq::ui

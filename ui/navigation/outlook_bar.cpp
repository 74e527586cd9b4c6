/*
 * Builds the navigation pane as a title, a stack of six pages and a column of exclusive buttons,
 * where one index means the same page in the stack, the button group and kPages. A press goes
 * through OnPageButton, which asks the frame, turns the page and then tells the frame; ActivateTab
 * turns the page through ShowPage and sends nothing back. Page 0 holds an empty placeholder until
 * SetFolderTree puts the tree there. Captions start plain, gain counts in UpdatePageCaptions and
 * return to plain in ResetNavigationPane.
 */
#include "ui/navigation/outlook_bar.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <cstdint>

#include "app/common/res_text.h"
#include "app/filing/recovery_state.h"
#include "app/windows/view_frame.h"
#include "res/image_ids.h"
#include "res/pixmaps.h"
#include "ui/calendar/calendar_bar.h"
#include "ui/navigation/folder_bars.h"

namespace velmarq::ui {
namespace {

// Per page: its plain caption, its caption with a count, the counter, and its button's image.
struct PageKind {
    int caption;
    int countCaption;
    // A pointer to member, so that UpdatePageCaptions can read each row's own counter from one
    // KindCounts with counts.*page.count.
    std::uint64_t app::KindCounts::*count;
    int image;
};

namespace image = res::page_image;
// The row order is the page order: row i belongs to button i and stack page i, so rows, page
// widgets and kPageCount have to change together.
constexpr PageKind kPages[COutlookBar::kPageCount] = {
    {144, 195, &app::KindCounts::m_nMailCount, image::kEnvelope},
    {468, 198, &app::KindCounts::m_nCalendarCount, image::kCalendar},
    {469, 200, &app::KindCounts::m_nContactCount, image::kContactCard},
    {470, 203, &app::KindCounts::m_nTaskCount, image::kTick},
    {471, 206, &app::KindCounts::m_nNoteCount, image::kNote},
    {472, 208, &app::KindCounts::m_nJournalCount, image::kJournal},
};

// The first view with a folder bar; the bar of view v is on page v - 1.
constexpr int kFirstBarView = 2;

// The page buttons' image; a null icon when the strip is missing.
QIcon PageIcon(const QPixmap& strip, int place) {
    if (strip.isNull())
        return QIcon();
    const int width = res::kPageImageWidth;
    // The whole image has to lie inside the strip: place 2 needs a strip at least 3 *
    // kPageImageWidth wide. A shorter strip leaves that button without an icon instead of with a
    // cut one.
    if ((place + 1) * width > strip.width())
        return QIcon();
    return QIcon(strip.copy(place * width, 0, width, strip.height()));
}

// Colours from the palette, so that the looks carry over.
constexpr const char* kPaneSheet = R"(
QLabel#pageTitle {
  background: palette(highlight); color: palette(highlighted-text);
  font-weight: bold; padding: 5px 8px; }
QPushButton#pageButton {
  text-align: left; font-weight: bold; padding: 5px 8px; border: none;
  border-top: 1px solid palette(mid); background: palette(button); color: palette(button-text); }
QPushButton#pageButton:hover { background: palette(midlight); }
QPushButton#pageButton:checked { background: palette(light); border-left: 4px solid palette(highlight); }
QListWidget#folderBarEntries::item { padding: 3px 6px; }
)";

}  // namespace

COutlookWnd::COutlookWnd(QWidget* parent) : QStackedWidget(parent) {}

COutlookBar::COutlookBar(app::IViewFrame& frame, QWidget* parent)
    : QWidget(parent),
      m_frame(frame),
      m_title(new QLabel(this)),
      m_pages(new COutlookWnd(this)),
      m_calendarPage(new CCalendarBarDlg(frame)) {
    setStyleSheet(QString::fromLatin1(kPaneSheet));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setTextFormat(Qt::PlainText);
    layout->addWidget(m_title);
    layout->addWidget(m_pages, 1);

    // Page 0 waits for the folder tree.
    m_pages->addWidget(new QWidget);
    // The pages are made without a parent; addWidget hands them to the stack, which then owns
    // them.
    m_pages->addWidget(m_calendarPage);
    // This bar lives inside the calendar page and is not a page itself. Adding it to the stack
    // would pull it out of there and shift the pages behind it, so the loop below starts at 1.
    m_bars[0] = &m_calendarPage->calendarListBar();
    m_bars[1] = new CContactBar(frame);
    m_bars[2] = new CTasksBar(frame);
    m_bars[3] = new CNotesBar(frame);
    m_bars[4] = new CJournalBar(frame);
    // Pages 0 and 1 are already in the stack, so bar i lands on page i + 1: the contacts bar, i =
    // 1, becomes page 2.
    for (std::size_t i = 1; i < m_bars.size(); ++i)
        m_pages->addWidget(m_bars[i]);

    const QPixmap strip = res::FindImage(res::kPageImages);
    m_buttons.setExclusive(true);
    for (int index = 0; index < kPageCount; ++index) {
        const PageKind& page = kPages[index];
        auto* button = new QPushButton(PageIcon(strip, page.image), app::ResText(page.caption));
        button->setObjectName(QStringLiteral("pageButton"));
        button->setCheckable(true);
        button->setIconSize(QSize(res::kPageImageWidth, strip.isNull() ? 22 : strip.height()));
        button->setFocusPolicy(Qt::NoFocus);
        m_buttons.addButton(button, index);
        layout->addWidget(button);
    }
    // idClicked follows a click and not setChecked, so ShowPage can check a button without asking
    // the frame again.
    connect(&m_buttons, &QButtonGroup::idClicked, this, [this](int index) { OnPageButton(index); });
    ShowPage(0);
}

QAbstractButton* COutlookBar::pageButton(int index) const {
    return m_buttons.button(index);
}

QString COutlookBar::PageCaption(int index) const {
    const QAbstractButton* button = pageButton(index);
    return button ? button->text() : QString();
}

CFolderBar* COutlookBar::folderBar(int view) const {
    // View 2 gives place 0 and view 6 gives place 4. View 1, the mail page, gives -1 and so has no
    // bar.
    const int place = view - kFirstBarView;
    if (place < 0 || place >= static_cast<int>(m_bars.size()))
        return nullptr;
    return m_bars[static_cast<std::size_t>(place)];
}

void COutlookBar::OnPageButton(int index) {
    const int current = m_pages->currentIndex();
    if (index == current)
        return;
    // A true answer refuses the change. The exclusive group has already checked the pressed button
    // by now, while the stack still shows the old page.
    if (m_frame.OnChangingActiveTab()) {
        // Refused: the button of the page that stays is the checked one again.
        if (QAbstractButton* button = pageButton(current))
            button->setChecked(true);
        return;
    }
    ShowPage(index);
    // The frame counts from 1: page 0 is reported as 1 and the calendar page as 2, the same
    // numbers folderBar takes.
    m_frame.OnChangeActiveTab(index + 1);
}

// Keeps the stack, the checked button and the title in step; a page turned by setCurrentIndex
// alone would leave the other two on the old page.
void COutlookBar::ShowPage(int index) {
    m_pages->setCurrentIndex(index);
    if (QAbstractButton* button = pageButton(index))
        button->setChecked(true);
    m_title->setText(PageCaption(index));
}

void COutlookBar::SetPageCaption(int index, const QString& caption) {
    if (QAbstractButton* button = pageButton(index))
        button->setText(caption);
    // The title repeats the caption of the page in front, so a new caption for a page behind
    // changes its button alone.
    if (index == m_pages->currentIndex())
        m_title->setText(caption);
}

void COutlookBar::ActivateTab(int index) {
    if (index >= 0 && index < kPageCount)
        ShowPage(index);
}

// Hides buttons from the end of the column: a count of 4 leaves buttons 0 to 3. The page in front
// stays even when its own button goes.
void COutlookBar::SetVisiblePageButtons(int count) {
    for (int index = 0; index < kPageCount; ++index)
        pageButton(index)->setVisible(index < count);
}

void COutlookBar::UpdatePageCaptions() {
    setUpdatesEnabled(false);
    const app::KindCounts counts = m_frame.state().Counts();
    for (int index = 0; index < kPageCount; ++index) {
        const PageKind& page = kPages[index];
        const std::uint64_t count = counts.*page.count;
        // A count of zero leaves the caption as it stands; the plain captions come back through
        // ResetNavigationPane.
        if (count > 0)
            SetPageCaption(index, app::ResTextWith(page.countCaption, QString::number(count)));
    }
    setUpdatesEnabled(true);
    update();
}

void COutlookBar::ResetNavigationPane() {
    for (int index = 0; index < kPageCount; ++index)
        SetPageCaption(index, app::ResText(kPages[index].caption));
    m_calendarPage->ClearMarkedDates();
    for (std::size_t i = 1; i < m_bars.size(); ++i)
        m_bars[i]->RemoveEntries();
    // The pane ends on the calendar page, and the frame is not told of the turn.
    ShowPage(1);
}

void COutlookBar::ClearMarkedDates() {
    m_calendarPage->ClearMarkedDates();
}

void COutlookBar::MarkCalendarDays(const app::itemsintreeview& folder) {
    m_calendarPage->MarkFolderDays(folder);
}

void COutlookBar::ShowCalendarDay(QDate day) {
    m_calendarPage->calendar().EnsureShown(day);
}

void COutlookBar::ApplyPlannerOptions(const app::PlannerOptions& options) {
    m_calendarPage->ApplyPlannerOptions(options);
}

void COutlookBar::ListFolders(int view) {
    if (CFolderBar* bar = folderBar(view))
        bar->LoadFolders();
}

// Takes one tree for the life of the pane: a null tree or a second one gives false and changes
// nothing.
bool COutlookBar::SetFolderTree(QWidget* tree) {
    if (!tree || m_tree)
        return false;
    // Asked before the swap, because taking out the page in front makes the stack turn to another
    // one. ShowPage(0) then brings the tree forward together with its button and title.
    const bool current = m_pages->currentIndex() == 0;
    QWidget* placeholder = m_pages->widget(0);
    m_pages->removeWidget(placeholder);
    // removeWidget only takes the widget out of the stack and does not delete it.
    delete placeholder;
    m_pages->insertWidget(0, tree);
    m_tree = tree;
    if (current)
        ShowPage(0);
    return true;
}

void COutlookBar::ShowFolderTree(bool show) {
    if (!m_tree)
        return;
    // Shown only as the page in front: a page behind stays hidden until its button is pressed.
    if (!show)
        m_tree->hide();
    else if (m_pages->currentWidget() == m_tree)
        m_tree->show();
}

}  // namespace velmarq::ui

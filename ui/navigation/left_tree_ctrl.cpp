#include "ui/navigation/left_tree_ctrl.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolTip>

#include "app/common/colour_contrast.h"

#include "res/image_ids.h"
#include "res/pixmaps.h"

namespace velmarq::ui {

QString FolderTextInWidth(const QString& text, const QFontMetricsF& metrics, int width) {
    // Measured in fractions of a pixel, as the view lays the text out: rounded widths let a
    // text pass that the view then cuts at its end, count and all.
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    static const QRegularExpression count(QStringLiteral(" \\(\\d+\\)$"));
    const QRegularExpressionMatch found = count.match(text);
    if (!found.hasMatch())
        return metrics.elidedText(text, Qt::ElideRight, width);
    const QString tail = found.captured(0);
    const QString name = text.left(found.capturedStart());
    const qreal ellipsis = metrics.horizontalAdvance(QStringLiteral("\u2026"));
    // The join of name and count may be shaped a fraction wider than its parts: the name gives
    // way a pixel at a time until the whole fits.
    for (qreal left = width - metrics.horizontalAdvance(tail); left > ellipsis; left -= 1) {
        QString shown = metrics.elidedText(name, Qt::ElideRight, left) + tail;
        if (metrics.horizontalAdvance(shown) <= width)
            return shown;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

namespace {

// The check box sits left of the icon: 16 pixels and a gap; the icon has a gap to the text.
constexpr int kCheckBoxSize = 16;
constexpr int kCheckBoxWidth = kCheckBoxSize + 3;
constexpr int kIconGap = 2;

// Draws the check box of the item's state, the icon as it is, and the text to their right. The
// selection marks the text only: a selected row's colour would swallow an icon of that colour.
class CFolderItemDelegate final : public QStyledItemDelegate {
  public:
    explicit CFolderItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {
        for (int state = 0; state < 4; ++state)
            m_boxes[static_cast<std::size_t>(state)] =
                res::StripImage(res::kCheckStateImages, state);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int state = index.data(CFolderTreeModel::kCheckStateRole).toInt();
        if (state >= 0 && state < 4) {
            const QRect& r = option.rect;
            painter->drawPixmap(r.left(), r.top() + (r.height() - kCheckBoxSize) / 2,
                                m_boxes[static_cast<std::size_t>(state)]);
        }
        QStyleOptionViewItem text = option;
        initStyleOption(&text, index);
        text.rect.setLeft(option.rect.left() + kCheckBoxWidth);
        const QIcon icon = TakeIcon(text);
        if (!icon.isNull()) {
            const QSize size = text.decorationSize;
            const QRect place(text.rect.left() - size.width() - kIconGap,
                              text.rect.top() + (text.rect.height() - size.height()) / 2,
                              size.width(), size.height());
            const bool enabled = (option.state & QStyle::State_Enabled) != 0;
            icon.paint(painter, place, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
        }
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        // The style would cut the count off a long name: the name is cut here, the count kept.
        const int margin =
            style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
        text.text =
            FolderTextInWidth(text.text, QFontMetricsF(text.font), text.rect.width() - 2 * margin);
        style->drawControl(QStyle::CE_ItemViewItem, &text, painter, option.widget);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem text = option;
        initStyleOption(&text, index);
        TakeIcon(text);
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        const QSize size =
            style->sizeFromContents(QStyle::CT_ItemViewItem, &text, QSize(), option.widget);
        return {size.width() + kCheckBoxWidth, CLeftTreeCtrl::kRowHeight};
    }

    // A text cut short by the width of its row shows whole, as plain text, under the pointer.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        if (sizeHint(option, index).width() > option.rect.width()) {
            QToolTip::showText(
                event->globalPos(),
                Qt::convertFromPlainText(index.data().toString(), Qt::WhiteSpaceNoWrap), view,
                option.rect);
        } else {
            QToolTip::hideText();
        }
        return true;
    }

  private:
    // Leaves the text alone in the option and moves it right of the icon's place.
    QIcon TakeIcon(QStyleOptionViewItem& text) const {
        if (!(text.features & QStyleOptionViewItem::HasDecoration))
            return {};
        const QIcon icon = text.icon;
        text.icon = QIcon();
        text.features &= ~QStyleOptionViewItem::HasDecoration;
        text.rect.setLeft(text.rect.left() + text.decorationSize.width() + kIconGap);
        return icon;
    }

    std::array<QPixmap, 4> m_boxes;
};

}  // namespace

CLeftTreeCtrl::CLeftTreeCtrl(app::IFolderTreeHost& host, QWidget* parent)
    : QTreeView(parent), FolderTreeOperations(host), m_model(m_core.items()) {
    setModel(&m_model);
    setItemDelegate(new CFolderItemDelegate(this));
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setAnimated(false);
    SetBackground(kInitialBackground);
    m_selectionTimer.setObjectName(QString::fromLatin1(kPendingSelectionTimer));
    m_selectionTimer.setSingleShot(true);
    m_selectionTimer.setInterval(kPendingSelectionDelayMs);
    connect(&m_selectionTimer, &QTimer::timeout, this, &CLeftTreeCtrl::SelectPending);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                m_core.OnSelchanged(CFolderTreeModel::ItemOf(current));
            });
}

void CLeftTreeCtrl::ExpandToRootAndSelect(engine::TreeItem item) {
    const QModelIndex index = m_model.IndexOf(item);
    if (!index.isValid())
        return;
    // An item without children has nothing to expand: the view would still remember it as
    // expanded, one more index to move with every later insertion.
    if (m_model.rowCount(index) > 0)
        expand(index);
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    if (m_core.Interactive()) {
        m_pendingSelection = 0;
        // The folder may have become the selected one during the load, when selecting did
        // nothing: the frame's selection shows it all the same.
        if (currentIndex() == index)
            m_core.OnSelchanged(item);
        else
            Select(index);
        return;
    }
    // Selecting lays out every shown row; for each folder of a large load that would cost time
    // proportional to the folders already shown. Nothing acts on a selection until the load has
    // ended, so the view shows the newest folder a few times a second instead.
    m_pendingSelection = item;
    if (!m_selectionTimer.isActive())
        m_selectionTimer.start();
}

void CLeftTreeCtrl::Select(const QModelIndex& index) {
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void CLeftTreeCtrl::SelectPending() {
    const engine::TreeItem item = m_pendingSelection;
    m_pendingSelection = 0;
    // Once the load has ended the frame makes its own selection, which a late one must not undo.
    const QModelIndex index = m_model.IndexOf(item);
    if (index.isValid() && !m_core.Interactive())
        Select(index);
}

void CLeftTreeCtrl::EnableFolderTree(bool enable) {
    setEnabled(enable);
    SetBackground(enable ? kEnabledBackground : kDisabledBackground);
}

void CLeftTreeCtrl::SetBackground(const QColor& colour) {
    m_background = colour;
    ApplyColours();
}

void CLeftTreeCtrl::ApplyColours() {
    // The grounds are those of a folder list in every look; the text is the look's where it
    // reads on them, and black where it does not (the light text of a dark look).
    QColor text = QApplication::palette().color(QPalette::Active, QPalette::Text);
    for (const QColor& ground : {kInitialBackground, kEnabledBackground, kDisabledBackground})
        if (app::ContrastRatio(text, ground) < app::kReadableContrast)
            text = Qt::black;
    QPalette palette = this->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, m_background);
        // Greyed by its ground, a tree that waits for a worker still reads.
        palette.setColor(group, QPalette::Text, text);
    }
    setPalette(palette);
}

bool CLeftTreeCtrl::event(QEvent* event) {
    const bool handled = QTreeView::event(event);
    if (event->type() == QEvent::ApplicationPaletteChange)
        ApplyColours();
    return handled;
}

engine::TreeItem CLeftTreeCtrl::ItemAt(const QPoint& point) const {
    return CFolderTreeModel::ItemOf(indexAt(point));
}

QRect CLeftTreeCtrl::CheckBoxRect(engine::TreeItem item) const {
    const QRect row = visualRect(m_model.IndexOf(item));
    if (!row.isValid())
        return {};
    return {row.left(), row.top() + (row.height() - kCheckBoxSize) / 2, kCheckBoxSize,
            kCheckBoxSize};
}

bool CLeftTreeCtrl::IsOnCheckBox(const QPoint& point) const {
    const engine::TreeItem item = ItemAt(point);
    if (item == 0)
        return false;
    const QRect row = visualRect(m_model.IndexOf(item));
    return point.x() >= row.left() && point.x() < row.left() + kCheckBoxWidth;
}

void CLeftTreeCtrl::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // Before the load has ended or while a worker is busy a click does nothing at all.
    if (!m_core.Interactive()) {
        m_bSwallowRelease = true;
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && IsOnCheckBox(point)) {
        // The box toggles; the selection and the expansion stay as they are.
        m_core.items().ToggleCheck(ItemAt(point));
        m_bSwallowRelease = true;
        event->accept();
        return;
    }
    m_bSwallowRelease = false;
    QTreeView::mousePressEvent(event);
}

void CLeftTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (m_bSwallowRelease) {
        m_bSwallowRelease = false;
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void CLeftTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is a press like the first: on a check box it toggles
    // again and never expands.
    const QPoint point = event->position().toPoint();
    if (!m_core.Interactive() || (event->button() == Qt::LeftButton && IsOnCheckBox(point))) {
        mousePressEvent(event);
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void CLeftTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
    if (m_bSwallowRelease) {
        event->accept();
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

}  // namespace velmarq::ui

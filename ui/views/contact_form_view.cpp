/*
 * Shows a folder's contacts as a wrapping grid of cards: a list view draws through the card
 * delegate what the tiles model holds. LoadItems empties the model first and refills it only when
 * the folder's variant holds contact items, so a folder of another kind leaves the view blank
 * rather than showing the previous cards.
 */
#include "ui/views/contact_form_view.h"

#include <QListView>
#include <QVBoxLayout>

#include <variant>

#include "app/jobs/wait_cursor.h"
#include "ui/views/contact_card_delegate.h"
#include "ui/views/contact_tiles_model.h"

namespace velmarq::ui {

CContactFormView::CContactFormView(QWidget* parent) : QWidget(parent) {
    m_cards = new CContactTilesModel(this);
    m_tiles = new QListView(this);
    m_tiles->setObjectName(QStringLiteral("contactTiles"));
    m_tiles->setViewMode(QListView::IconMode);
    m_tiles->setFlow(QListView::LeftToRight);
    m_tiles->setWrapping(true);
    m_tiles->setMovement(QListView::Static);
    m_tiles->setResizeMode(QListView::Adjust);
    // Holds because the delegate's sizeHint gives one fixed size for every card; a size that
    // varied by contact would be laid out wrongly.
    m_tiles->setUniformItemSizes(true);
    m_tiles->setSpacing(5);
    m_tiles->setSelectionMode(QAbstractItemView::NoSelection);
    m_tiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tiles->setFocusPolicy(Qt::NoFocus);
    m_tiles->setFrameShape(QFrame::NoFrame);
    // The view does not take ownership of a delegate, so the parent given here is what deletes it.
    m_tiles->setItemDelegate(new CContactCardDelegate(m_tiles));
    m_tiles->setModel(m_cards);
    QPalette white = m_tiles->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Window, Qt::white);
    m_tiles->setPalette(white);
    setAutoFillBackground(true);
    setPalette(white);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tiles);
}

void CContactFormView::ClearContactTiles() {
    m_cards->SetContacts(nullptr);
}

void CContactFormView::LoadContactTiles(const app::ContactItems& contacts) {
    app::WaitCursorHold wait;
    wait.Set(true);
    m_cards->SetContacts(&contacts);
}

void CContactFormView::LoadItems(const app::itemsintreeview& folder) {
    ClearContactTiles();
    if (const auto* contacts = std::get_if<app::ContactItems>(&folder.pItems))
        LoadContactTiles(*contacts);
}

}  // namespace velmarq::ui

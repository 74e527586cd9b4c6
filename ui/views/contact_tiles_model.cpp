/*
 * Builds every card's texts once, when a folder is set, and then answers the view's and the
 * delegate's role queries from that stored vector, whose index is the row.
 */
#include "ui/views/contact_tiles_model.h"

namespace velmarq::ui {

void CContactTilesModel::SetContacts(const app::ContactItems* contacts) {
    // The vector changes only between the begin and end of the reset, so views drop their old
    // indexes instead of reading rows that are gone.
    beginResetModel();
    m_cards.clear();
    if (contacts) {
        m_cards.reserve(contacts->size());
        for (const auto& contact : *contacts)
            m_cards.push_back(MakeContactCardText(contact.fields));
    }
    endResetModel();
}

int CContactTilesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_cards.size());
}

QVariant CContactTilesModel::data(const QModelIndex& index, int role) const {
    // Past this check the row is within the vector, so the subscript below needs no test of its
    // own.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ContactCardText& card = m_cards[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return card.name;
        case Qt::ToolTipRole:
            return CardToolTip(card);
        case kCardHeaderRole:
            return card.header;
        case kCardDetailsRole:
            return card.details;
        case kCardIsListRole:
            return card.bIsDistList;
        case kCardLinesRole:
            return card.lines;
        default:
            return {};
    }
}

Qt::ItemFlags CContactTilesModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

}  // namespace velmarq::ui

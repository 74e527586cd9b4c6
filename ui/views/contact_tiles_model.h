// The cards of a contacts folder: one row per contact or distribution list, holding its card's
// texts as copies, so that nothing points into the folder's rows once they are freed.
#pragma once

#include <QAbstractListModel>

#include <vector>

#include "app/filing/recovered_folders.h"
#include "ui/views/contact_card_text.h"

namespace velmarq::ui {

// The card's header text, its detail lines (QStringList) and whether it is a list (bool); the
// display role gives the name as shown, the tooltip role the whole name.
inline constexpr int kCardHeaderRole = Qt::UserRole;
inline constexpr int kCardDetailsRole = Qt::UserRole + 1;
inline constexpr int kCardIsListRole = Qt::UserRole + 2;
inline constexpr int kCardLinesRole = Qt::UserRole + 3;

class CContactTilesModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;

    // The folder's cards in its order, in one reset; none for null.
    void SetContacts(const app::ContactItems* contacts);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Shown, never selected nor edited.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    std::vector<ContactCardText> m_cards;
};

}  // namespace velmarq::ui

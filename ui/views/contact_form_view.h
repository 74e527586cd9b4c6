// ui/views/ holds the contacts, notes, tasks and journal views.
//
// The contacts view, the frame's window 4: the contacts and distribution lists of the contacts
// folder the user picked, as cards for reading, in rows that wrap at the view's width.
#pragma once

#include <QWidget>

#include "app/filing/recovered_folders.h"
#include "app/windows/window_registry.h"

class QListView;

namespace velmarq::ui {

class CContactTilesModel;

class CContactFormView final : public QWidget, public app::IFrameView {
    Q_OBJECT
  public:
    explicit CContactFormView(QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    void ClearItems() override { ClearContactTiles(); }
    void LoadItems(const app::itemsintreeview& folder) override;

    void ClearContactTiles();
    // One card per contact or list of the folder, in its order.
    void LoadContactTiles(const app::ContactItems& contacts);

    QListView& tiles() const { return *m_tiles; }
    CContactTilesModel& cards() const { return *m_cards; }

  private:
    QListView* m_tiles = nullptr;
    CContactTilesModel* m_cards = nullptr;
};

}  // namespace velmarq::ui

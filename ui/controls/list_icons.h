// ui/controls/ holds small reusable controls: edits, lists, the icons of the item lists, folded
// text.
//
// The pictures of the item lists (mail, scan results, tasks, journal): the row images of a row's
// importance, kind and attachment, and the header images of the icon columns.
#pragma once

#include <QIcon>

#include <cstdint>
#include <vector>

namespace velmarq::ui {

// The row image of an item's kind in the "Message Type" column: a mail by its read state ('0'
// unread), the other kinds by their own picture, any kind without one as a read mail.
int ItemTypeImage(std::uint32_t kind, char readState);

// The images, read once when made; made and used on the GUI thread.
class CListIcons {
  public:
    CListIcons();
    // The row image at that place of res::list_image; a null icon outside the strip.
    QIcon RowIcon(int image) const;
    // The header image at that place of res::list_header_image; a null icon outside the strip.
    QIcon HeaderIcon(int image) const;

  private:
    std::vector<QIcon> m_rows;
    std::vector<QIcon> m_headers;
};

}  // namespace velmarq::ui

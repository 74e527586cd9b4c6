/*
 * Loads two image strips into vectors of icons at construction and answers later lookups from
 * those vectors by index. ItemTypeImage needs no icons: it only picks the index for a kind.
 */
#include "ui/controls/list_icons.h"

#include "res/image_ids.h"
#include "res/pixmaps.h"

namespace velmarq::ui {
namespace {

std::vector<QIcon> StripIcons(int strip) {
    std::vector<QIcon> icons;
    const int length = res::StripLength(strip);
    for (int i = 0; i < length; ++i)
        icons.push_back(res::StripIcon(strip, i));
    return icons;
}

// The negative test has to come before the cast, which would turn -1 into a huge number. With 10
// icons, 9 is the last good index and 10 gives the null icon.
QIcon IconAt(const std::vector<QIcon>& icons, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= icons.size())
        return QIcon();
    return icons[static_cast<std::size_t>(index)];
}

}  // namespace

int ItemTypeImage(std::uint32_t kind, char readState) {
    namespace image = res::list_image;
    switch (kind) {
        case 1:
            // Only the character '0' counts as unread; a zero byte gives the read picture.
            return readState == '0' ? image::kUnreadMail : image::kReadMail;
        case 8:
            return image::kAppointment;
        case 9:
        case 14:
            return image::kContact;
        case 10:
            return image::kJournal;
        case 11:
            return image::kNote;
        case 12:
            return image::kTask;
        default:
            return image::kReadMail;
    }
}

CListIcons::CListIcons()
    : m_rows(StripIcons(res::kListImages)), m_headers(StripIcons(res::kListHeaderImages)) {}

QIcon CListIcons::RowIcon(int image) const {
    return IconAt(m_rows, image);
}

QIcon CListIcons::HeaderIcon(int image) const {
    return IconAt(m_headers, image);
}

}  // namespace velmarq::ui

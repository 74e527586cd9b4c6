// One item of every kind, built with every value its writer writes, for the round trips through a
// saved PST. Each kind is one row of a table: how it is built, the folder the save files it in and
// the values of the built item that are not expected back, each with the reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pst/item/decoded_item.h"

namespace velmarq::engine::test {

// The text the items are built with: non-Latin text for the Unicode layout, text code page 1252
// holds for the ANSI one (which keeps only that page).
struct ItemText {
    bool unicode = true;
    const std::string& pick(const std::string& wide, const std::string& latin) const {
        return unicode ? wide : latin;
    }
};

// A value of the built item, by its path in the item's dump, that does not come back as built.
struct NotBack {
    std::string path;  // a dump path or a part of one ("cchBody", "pContact.pszKeyword")
    std::string reason;
};

struct RoundTripKind {
    std::string name;
    std::uint32_t kind = 0;
    std::string folder;
    std::string folderClass;
    pst::DecodedItem (*build)(const ItemText& text) = nullptr;
    std::vector<NotBack> notBack;
};

// Every kind, appointments three times (single, recurring, a meeting with attendees), and a mail
// that holds an appointment that holds a contact.
const std::vector<RoundTripKind>& RoundTripKinds();

// Values no kind's item comes back with as built, whatever its writer: what the store or the
// decoder derive on their own.
const std::vector<NotBack>& NotBackOfAnyKind();

// The contact picture the contact is built with: about 2 KB that start and end as a JPEG does.
std::vector<std::uint8_t> ContactPictureBytes();

}  // namespace velmarq::engine::test

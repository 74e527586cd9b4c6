// The bodies of an item as the writers put them: every stored form is kept.
#pragma once

#include <cstdint>
#include <span>

#include "engine/write/item_write.h"

namespace velmarq::engine {

struct BodyRule {
    // Mail and distribution lists take the RTF body only when there is no HTML body.
    bool rtfOnlyWithoutHtml = true;
};

// The plain body whenever the record has one; the RTF when it decompresses to more than 20
// characters (and, by the rule, there is no HTML); the HTML read in 0x3FDE's page when positive,
// else in its own charset's, with the charset's page as the internet code page. Each form is its
// own guarded step.
void PutBodies(ItemWrite& write, const BodyRule& rule);

// The HTML body as the file stored it: the decoder wraps every body in one "<HTML><BODY>" ...
// "</BODY></HTML>" so that a fragment shows as a document; a new item gets the stored bytes, or
// each save of a saved file would wrap the body once more.
std::span<const std::uint8_t> StoredHtml(std::span<const std::uint8_t> decoded);

}  // namespace velmarq::engine

// The layout an intact header names. The header's word is taken only when its magic, its CRCs
// and its version agree and the node-tree and block-tree roots it points at are whole pages of
// that layout; anything less leaves the decision to the page count.
#pragma once

#include <cstdint>

#include "platform/source_file.h"
#include "pst/ndb/layout.h"

namespace velmarq::pst {

struct HeaderLayout {
    const Layout* layout = nullptr;  // the layout the header's version names; null when none
    // The header itself is intact (magic, CRCs and version agree): the file is a PST of that
    // layout even when no page of it survives.
    bool headerIntact = false;
    // Both root pages were found whole at their offsets: the layout is confirmed.
    bool rootsConfirmed = false;
};

// Reads the header and, when it is intact, the two root pages it names: a few reads, whatever
// the file's size.
HeaderLayout ReadHeaderLayout(platform::SourceFile& file);

}  // namespace velmarq::pst

// Where the file's own trees lead: the offsets of the leaf pages its header's root reaches
// through the intermediate pages. The normal scan trusts no index, but where two leaf pages it
// found disagree about a node, the page the file still points to tells the live entry from one
// left over from before a change.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_set>

#include "platform/source_file.h"
#include "pst/ndb/bt_page.h"
#include "pst/ndb/layout.h"

namespace velmarq::pst {

// Only intermediate pages are read (each once, to a bounded depth), so the cost is a small share
// of the leaf pages. A child of a level-1 page is taken as a leaf without being read; a page that
// does not look like an intermediate node-tree page ends its branch. Empty when the header names
// no root or cannot be read.
std::unordered_set<std::uint64_t> NodeTreeLeafPages(platform::SourceFile& file,
                                                    const Layout& layout);

// The entry the file's own block tree holds for a block id (bit 0 ignored), found by descending
// from the root page at bbtRootIb (the header's, read once by the caller): one page a level.
// Nothing when a page or the entry is not there.
std::optional<BbtEntry> FindInBlockTree(platform::SourceFile& file, const Layout& layout,
                                        std::uint64_t bbtRootIb, std::uint64_t bid);

}  // namespace velmarq::pst

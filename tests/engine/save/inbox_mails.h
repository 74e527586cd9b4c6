// A mailbox of `count` mails in "Inbox", each "Mail <n>" with one attachment of `attachmentBytes`
// bytes, for the save tests.
#pragma once

#include <string>
#include <vector>

#include "tests/engine/core/fake_node_decoding.h"
#include "tests/engine/load/hand_built_tree.h"
#include "tests/engine/preview/mail_item_builder.h"

namespace velmarq::engine::test {

inline Tree MailsWithAttachments(std::size_t count, std::size_t attachmentBytes) {
    // A node's first number is the index of its parent in this list, -1 for the root. The mails
    // added below give 2, the place of "Inbox", so the three folders must keep their order.
    Tree tree{{{-1, 0x122, 0x122, 1}, {0, 0x8022, 0x122, 2}, {1, 0x8042, 0x8022, 3}},
              {{1, [] { return Folder(""); }},
               {2, [] { return Folder("Top of Personal Folders"); }},
               {3, [] { return Folder("Inbox"); }}}};
    for (std::size_t i = 0; i < count; ++i) {
        // Blocks from 10 up stay clear of the folders' 1 to 3. Node ids go up by 0x20 because
        // their low five bits hold the node type: 0x200024, then 0x200044.
        const auto block = static_cast<pst::BlockHandle>(10 + i);
        tree.nodes.push_back({2, 0x200024 + i * 0x20, 0x8042, block});
        // The mail is built when the function is called, after this loop has ended, so it captures
        // its number and size by value.
        tree.items.push_back({block, [i, attachmentBytes] {
                                  return MailItemBuilder()
                                      .subject("Mail " + std::to_string(i))
                                      .attachment("big.bin",
                                                  std::vector<std::uint8_t>(attachmentBytes, 7))
                                      .build();
                              }});
    }
    return tree;
}

}  // namespace velmarq::engine::test

// The object model over a real PST file: createPstStore() opens a new Unicode or ANSI PST
// (512-byte pages) under a temporary name beside the path, items are written into it as they are
// saved, and finalize() completes the file and renames it onto the path. Any failure is a
// StoreError; a store that fails or is never finalized leaves no file at the path. A failure of
// the output file (it cannot be created, a write, flush or rename fails, or anything else takes
// the partial file away) is StoreErrorCode::OutputFile, and the store takes nothing more. An ANSI
// store keeps text in code page 1252 and refuses to grow past its 2 GB limit: the save that
// would cross it fails with StoreErrorCode::OutputSizeLimit, names the limit, and the partial
// file is gone as well.
//
// createMessageFromMsgFile() needs no store: its item lives in memory with its own named
// properties and is written only by its save() (MSG at its path) or saveAs().
//
// getMessageFromId() finds every saved item by its node id, but gives back its message only while
// the session still holds it: items saved in "Deleted Items" (where the writers stage the items
// they embed) until they are removed, and the most recent saves elsewhere. Memory is bounded by
// counts, not by the bytes saved.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "pst/ndb/layout.h"
#include "store/model/guid.h"
#include "store/model/mail_session.h"
#include "store/pst/output_sink.h"

namespace velmarq::store {

struct PstSessionOptions {
    pst::CryptMethod cryptMethod = pst::NDB_CRYPT_PERMUTE;  // what Outlook writes by default
    std::size_t recentMessagesHeld = 32;
    // Tests and benchmarks only, never a product output: a Unicode store is written in the
    // 4 KB-page layout with zlib-compressed data blocks.
    bool unicode4kCompressedForTests = false;
    // Wraps the output file before the writer's buffering: tests plant failures here.
    std::function<std::unique_ptr<OutputSink>(std::unique_ptr<OutputSink>)> wrapOutput;
    // Tests only: the store's record key, otherwise new for every store, so that two saves of
    // the same mailbox can be compared byte for byte.
    std::optional<Guid> recordKeyForTests;
};

std::unique_ptr<IMailSession> makePstMailSession(const PstSessionOptions& options = {});

}  // namespace velmarq::store

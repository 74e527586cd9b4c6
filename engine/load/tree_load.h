// engine/load/ holds the recovered tree: tree load, node walk, folder registry, the mail root,
// which items are listed.
//
// The recovered tree load: one walk of an index's node tree in pre-order that announces every
// folder before its children and items, places items whose folder is unknown under "Lost&Found",
// and lists every item with content. Both engine variants run this core; where they differ on
// purpose, the rules say so.
#pragma once

#include "engine/core/engine_sink.h"
#include "engine/core/job_control.h"
#include "engine/core/node_decoding.h"
#include "engine/load/decode_ahead.h"
#include "platform/source_file.h"
#include "pst/index/pst_index.h"

namespace velmarq::engine {

struct TreeLoadRules {
    // The "Advance Scan" rules: folders pushed without looking for an earlier copy, "Lost&Found"
    // as node 5 under 5, "Lost&Found_%x" under its own id, the level message after each item
    // placed through its parent rather than on each climb. Distribution lists are listed
    // after either scan: dropping them would lose them from the listing and the save.
    bool advanceRules = false;
    // ANSI source files announce folders with the ANSI folder message.
    bool ansiFolderMessages = false;
    // The source the decoder reads: once a read of it failed, the load ends as ReadFailed (what
    // it had listed stays listed). None: not watched.
    const platform::SourceFile* source = nullptr;
};

enum class TreeLoadOutcome {
    Completed,
    Stopped,           // a stop request ended the walk; the end messages were still sent
    NothingToLoad,     // the index holds no node; nothing was sent
    SourceUnreadable,  // the source file could not be opened; nothing was sent
    ReadFailed,        // a read of the source failed; the end messages were still sent
};

// Walks `index`'s node tree, decoding through `decoder`, and through `workers` ahead of the walk
// when given (what is listed is the same); never changes the index.
TreeLoadOutcome RunTreeLoad(const pst::PstIndex& index, NodeDecoding& decoder, EngineSink& sink,
                            JobControl& control, const TreeLoadRules& rules,
                            const DecodeWorkers& workers = {});

}  // namespace velmarq::engine

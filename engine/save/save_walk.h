// engine/save/ holds the save walk, decode-ahead, and the selected mail shown and saved.
//
// The save's walk over an index's node tree: folders made again in the new store in the order they
// are met, each item with content placed in its folder (or under "Lost&Found") and handed to the
// writer of its kind. Both engine variants run this core; where they differ on purpose, the rules
// say so.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/engine_sink.h"
#include "engine/core/job_control.h"
#include "engine/core/node_decoding.h"
#include "engine/core/save_job.h"
#include "engine/load/decode_ahead.h"
#include "platform/source_file.h"
#include "pst/index/pst_index.h"

namespace velmarq::engine {

struct SaveWalkRules {
    // The "Advance Scan" rules: folders pushed without looking for an earlier copy, "Lost&Found" as
    // node 5 under 5 and "Lost&Found_%x" under its own id, both directly below the top folder.
    bool advanceRules = false;
    bool ansiSource = false;
    // The folder the source's message store names as its mail root (IPM subtree): it maps onto
    // the new store's top folder, and folders outside it keep their place outside it, below the
    // new store's root folder. Unknown: the walk finds the mail root from the folder tree.
    std::optional<std::uint64_t> ipmSubtreeId;
    // The folder the source's message store names as its deleted-items folder: when it lies
    // directly in the mail root, the new store's own deleted-items folder takes its name.
    std::optional<std::uint64_t> wastebasketId;
    // Other standard folders the store names (sent items, outbox): without a named mail root, the
    // folder holding them, or the deleted-items folder, is the mail root.
    std::vector<std::uint64_t> otherStandardIds = {};
    // The source the decoders read: once a read of it failed, the walk ends and the save fails,
    // every item it had not written counted as not written. None: not watched.
    const platform::SourceFile* source = nullptr;
};

// Walks `index`'s node tree, decoding through `decoder`; never changes the index. The job's
// options decide the output; the sink gets FolderStatus, the writers' messages and JobDone last.
// With workers, nodes are decoded ahead on them, each through a decoder of its own; the walk,
// its writes and its reports stay on the calling thread, in the same order.
SaveJobResult RunSaveWalk(const pst::PstIndex& index, NodeDecoding& decoder, EngineSink& sink,
                          JobControl& control, const SaveJob& job, const SaveWalkRules& rules,
                          const DecodeWorkers& workers = {});

}  // namespace velmarq::engine

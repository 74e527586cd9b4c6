// The save's walk over a hand-built node tree: the index and decoder the tree is built into, the
// walk's reports and its result, for the save tests.
#pragma once

#include "engine/save/save_walk.h"
#include "pst/index/scan_index.h"
#include "tests/engine/core/fake_node_decoding.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/load/hand_built_tree.h"

namespace velmarq::engine::test {

struct TreeSaveRun {
    // Builds the tree into the index and runs the job over it through the given rules.
    const SaveJobResult& run(const Tree& tree, const SaveJob& job, SaveWalkRules rules = {}) {
        build(tree, index, decoder);
        DecodeWorkers decoding;
        if (workers >= 2)
            decoding = {.make = [this] { return std::make_unique<FakeNodeDecoding>(decoder); },
                        .count = workers};
        result = RunSaveWalk(index, decoder, sink, control, job, rules, decoding);
        return result;
    }

    unsigned workers = 0;  // 2 or more: items decoded ahead, and files written, on threads

    RecordingSink sink;
    JobControl control;
    FakeNodeDecoding decoder;
    pst::PstScanIndex index{pst::Layout::unicode()};
    SaveJobResult result;
};

}  // namespace velmarq::engine::test

// The save's walk over a hand-built node tree into the recording store, and what that store holds
// afterwards, for the walk's tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/save/save_walk.h"
#include "store/model/fake/fake_session.h"
#include "store/model/prop_tags.h"
#include "tests/engine/load/hand_built_tree.h"
#include "tests/engine/save/borrowed_session.h"
#include "tests/engine/save/tree_save_run.h"

namespace velmarq::engine::test {

using Lines = std::vector<std::string>;

struct SaveWalkRun : TreeSaveRun {
    explicit SaveWalkRun(store::fake::FakeSessionOptions options = {}) : session(options) {}

    // Builds the tree into the index and saves it, through the given rules, into the session's
    // new store; the output path is never written, as the session only records.
    const SaveJobResult& save(const Tree& tree, SaveWalkRules rules,
                              std::optional<PartialSelection> selection = std::nullopt) {
        SaveJob job;
        job.outputPath = "/nonexistent-velmarq-test-folder/out.pst";
        job.partialSelection = std::move(selection);
        job.makeSession = [this] { return std::make_unique<BorrowedSession>(session); };
        return run(tree, job, rules);
    }

    store::fake::FakeMailSession session;
};

// Every folder of the new store below `folder` with its class, and every saved item with its
// folder, in order; the paths of what lies below the root folder begin with "/".
inline void DescribeSaved(const store::fake::FakeMailFolder& folder, Lines& out) {
    for (const auto& child : folder.folders()) {
        out.push_back("folder " + child->path() + " " + child->folderClass());
        DescribeSaved(*child, out);
    }
    for (const auto& item : folder.items())
        out.push_back(folder.path() + ": " + item.message.props.text(store::PR_SUBJECT));
}

}  // namespace velmarq::engine::test

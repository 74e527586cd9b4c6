// A save job writing mail as files into a fresh destination, and what it left there.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/save/save_walk.h"
#include "tests/engine/load/hand_built_tree.h"
#include "tests/engine/save/tree_save_run.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {

// A fixed start time makes the name of the dated folder known in advance. kDated spells out the
// same six numbers, so the two must be changed together.
inline constexpr SaveStartTime kStart{
    .day = 3, .month = 4, .year = 2026, .hour = 5, .minute = 6, .second = 7};
// Day, month, year, hour, minute and second in that order, without leading zeros.
inline constexpr const char* kDated = "repaired {3_4_2026_5_6_7}";

// The job is filled in by the constructor but stays open to change until run, which passes it on
// as it then stands.
struct FilesRun : TreeSaveRun {
    velmarq::test::TempDir dest;
    SaveJob job;

    explicit FilesRun(SaveFormat format = SAVE_ALL_MSG) {
        job.format = format;
        job.outputPath = dest.path() / "mailbox Repaired.pst";
        job.startTime = kStart;
    }
    std::filesystem::path dated() const { return dest.path() / kDated; }
    const SaveJobResult& run(const Tree& tree, SaveWalkRules rules = {}) {
        return TreeSaveRun::run(tree, job, rules);
    }
    // Every folder ("name/") and file under the destination, relative to it, sorted.
    std::vector<std::string> listing() const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dest.path())) {
            const std::string relative =
                std::filesystem::relative(entry.path(), dest.path()).string();
            out.push_back(entry.is_directory() ? relative + "/" : relative);
        }
        // Directory iteration has no defined order, so the list is sorted to let tests compare it
        // with a fixed one.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Binary mode keeps line ends as they were written. A file that cannot be opened reads as an
    // empty string.
    std::string read(const std::string& relative) const {
        std::ifstream in(dest.path() / relative, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

}  // namespace velmarq::engine::test

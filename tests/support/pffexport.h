// The independent reader pffexport (Debian pff-tools) as an oracle: it exports a PST into a folder
// of text files that tests compare with what our readers find.
#pragma once

#include <filesystem>

namespace velmarq::test {

struct PffExport {
    bool succeeded = false;      // pffexport ran and exited 0
    std::filesystem::path root;  // the folder it exported into ("<target>.export")
};

// Runs `pffexport -q -m all` on the file, exporting beside target (which must not exist yet).
// With dumpValues (-d) every item's folder also gets ItemValues.txt, a hex dump of each value.
PffExport runPffexport(const std::filesystem::path& pst, const std::filesystem::path& target,
                       bool dumpValues = false);

}  // namespace velmarq::test

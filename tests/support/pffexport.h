// The independent reader pffexport (Debian pff-tools) as an oracle: it exports a PST into a folder
// of text files that tests compare with what our readers find.
#pragma once

#include <filesystem>
#include <string>

namespace velmarq::test {

struct PffExport {
    bool succeeded = false;      // pffexport ran and exited 0
    std::filesystem::path root;  // the folder it exported into ("<target>.export")
};

// What to ask of pffexport: the body format ("text", its default, "html", "rtf" or "all"),
// whether every item's folder also gets ItemValues.txt, a hex dump of each value (-d), and which
// items (-m): "all", or "allocated" for what the file's own trees hold, without recovered items.
struct PffExportOptions {
    std::string format = "text";
    bool dumpValues = false;
    std::string mode = "all";
};

// Runs `pffexport -q` on the file, exporting beside target (which must not exist yet).
PffExport runPffexport(const std::filesystem::path& pst, const std::filesystem::path& target,
                       const PffExportOptions& options = {});

}  // namespace velmarq::test

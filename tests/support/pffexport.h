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

// Runs `pffexport -q -m all -f <format>` on the file, exporting beside target (which must not
// exist yet). Formats: "text" (pffexport's default), "html", "rtf", "all" (every body it has).
PffExport runPffexport(const std::filesystem::path& pst, const std::filesystem::path& target,
                       const std::string& format = "text");

}  // namespace velmarq::test

// The independent reader pffexport (Debian pff-tools) as an oracle: it exports a PST into a folder
// of text files that tests compare with what our readers find.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

// The bytes of a value pffexport dumped (-d) into an item's ItemValues.txt: the first whose line
// labelled `label` ("Entry type:", or "Maps to entry type:" for a named property) ends in
// `type` ("0x0000007d"). Empty when there is none.
std::vector<std::uint8_t> PffexportDumpedValue(const std::filesystem::path& itemValues,
                                               std::string_view label, std::string_view type);

}  // namespace velmarq::test

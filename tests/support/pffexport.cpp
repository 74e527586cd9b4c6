#include "tests/support/pffexport.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace velmarq::test {

PffExport runPffexport(const std::filesystem::path& pst, const std::filesystem::path& target,
                       const PffExportOptions& options) {
    const std::string command = std::string("pffexport -q ") + (options.dumpValues ? "-d " : "") +
                                "-m " + options.mode + " -f " + options.format + " -t '" +
                                target.string() + "' '" + pst.string() + "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, target.string() + ".export"};
}

std::vector<std::uint8_t> PffexportDumpedValue(const std::filesystem::path& itemValues,
                                               std::string_view label, std::string_view type) {
    std::ifstream in(itemValues);
    std::vector<std::uint8_t> bytes;
    bool inEntry = false, inValue = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(label)) {
            inEntry = line.ends_with(type);
        } else if (inEntry && line == "Value:") {
            inValue = true;
        } else if (inValue) {
            if (!line.starts_with("0x"))
                break;
            // "0x00000000: " then sixteen bytes in two groups of eight, then their characters.
            std::istringstream hex(line.substr(12, 49));
            for (std::string token; hex >> token;)
                bytes.push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
        }
    }
    return bytes;
}

}  // namespace velmarq::test

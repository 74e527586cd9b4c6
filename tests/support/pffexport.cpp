#include "tests/support/pffexport.h"

#include <sys/wait.h>

#include <cstdlib>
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

}  // namespace velmarq::test

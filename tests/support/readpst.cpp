#include "tests/support/readpst.h"

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace velmarq::test {

ReadpstExport runReadpst(const std::filesystem::path& pst, const std::filesystem::path& target) {
    std::filesystem::create_directories(target);
    // One process: its parallel jobs now and then skip items of a folder they share.
    const std::string command = "readpst -S -D -j 0 -q -cv -8 -o '" + target.string() + "' '" +
                                pst.string() + "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, target};
}

}  // namespace velmarq::test

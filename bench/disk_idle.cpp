#include "bench/disk_idle.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace velmarq::bench {
namespace {

struct DiskActivity {
    unsigned long long inFlight = 0;
    unsigned long long busyMs = 0;
};

// The block device's counters (Documentation/block/stat.rst): the ninth field is the requests in
// flight, the tenth the milliseconds the device was busy.
std::optional<DiskActivity> readActivity(const std::string& statPath) {
    std::ifstream in(statPath);
    unsigned long long fields[10] = {};
    for (unsigned long long& field : fields)
        if (!(in >> field))
            return std::nullopt;
    return DiskActivity{fields[8], fields[9]};
}

}  // namespace

void WaitForQuietDisk(const std::filesystem::path& folder) {
    ::sync();
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || ::major(st.st_dev) == 0)
        return;
    const std::string statPath = "/sys/dev/block/" + std::to_string(::major(st.st_dev)) + ":" +
                                 std::to_string(::minor(st.st_dev)) + "/stat";
    using Clock = std::chrono::steady_clock;
    constexpr auto kStep = std::chrono::milliseconds(50);
    constexpr int kQuietSteps = 4;
    const auto giveUp = Clock::now() + std::chrono::seconds(20);
    std::optional<DiskActivity> last = readActivity(statPath);
    int quietSteps = 0;
    while (last && quietSteps < kQuietSteps && Clock::now() < giveUp) {
        std::this_thread::sleep_for(kStep);
        const std::optional<DiskActivity> now = readActivity(statPath);
        if (!now)
            break;
        const bool quiet = now->inFlight == 0 && now->busyMs == last->busyMs;
        quietSteps = quiet ? quietSteps + 1 : 0;
        last = now;
    }
}

}  // namespace velmarq::bench

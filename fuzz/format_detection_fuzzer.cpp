// Format detection. It opens a path, so the file is an anonymous memory file reached through
// /proc/self/fd. Bytes below the sampling start are never examined: they stay zero and the input
// begins where sampling does, so that every input byte lands where detection looks.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "fuzz/fuzz_probe.h"
#include "pst/detect/format_detection.h"
#include "tests/support/probes/probes.h"

namespace {

struct MemoryFile {
    int fd = -1;
    std::string path;
};

const MemoryFile& memoryFile() {
    static const MemoryFile file = [] {
        MemoryFile f;
        f.fd = ::memfd_create("velmarq-detection-fuzz", MFD_CLOEXEC);
        if (f.fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        f.path = "/proc/self/fd/" + std::to_string(f.fd);
        return f;
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MemoryFile& file = memoryFile();
    std::vector<std::uint8_t> bytes(velmarq::pst::kDetectionStart + size);
    std::copy_n(data, size, bytes.begin() + velmarq::pst::kDetectionStart);
    const auto length = static_cast<ssize_t>(bytes.size());
    if (::ftruncate(file.fd, 0) != 0 ||
        ::pwrite(file.fd, bytes.data(), bytes.size(), 0) != length) {
        std::perror("writing the memory file");
        std::abort();
    }
    velmarq::fuzz::runProbe(velmarq::test::probeFormatDetection, bytes, file.path);
    return 0;
}

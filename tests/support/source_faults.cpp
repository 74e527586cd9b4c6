#include "tests/support/source_faults.h"

#include <algorithm>
#include <cerrno>

namespace velmarq::test {

long long FaultySourceFile::readRaw(std::uint64_t offset, std::uint8_t* out, std::size_t length) {
    if (total_)
        total_->fetch_add(1);
    if (reads_.fetch_add(1) < goodReads_)
        return SourceFile::readRaw(offset, out, length);
    if (fault_ == SourceFault::ReadError) {
        errno = EIO;
        return -1;
    }
    if (offset >= keptBytes_)
        return 0;
    return SourceFile::readRaw(offset, out, std::min<std::uint64_t>(length, keptBytes_ - offset));
}

SourceFaultScope::SourceFaultScope(SourceFault fault, std::uint64_t goodReads,
                                   std::uint64_t keptBytes)
    : total_(std::make_shared<std::atomic<std::uint64_t>>(0)),
      scope_([fault, goodReads, keptBytes, total = total_] {
          return std::make_unique<FaultySourceFile>(fault, goodReads, keptBytes, total);
      }) {}

std::string SourceFaultText(SourceFault fault) {
    return fault == SourceFault::ReadError ? "Input/output error"
                                           : "the file became shorter while it was read";
}

}  // namespace velmarq::test

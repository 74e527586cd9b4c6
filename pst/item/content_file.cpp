#include "pst/item/content_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

namespace velmarq::pst {

std::unique_ptr<ContentFile> ContentFile::Create(const std::filesystem::path& folder) {
    std::string name = (folder / ".velmarq-content-XXXXXX").string();
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    // mkstemp makes the file new, mode 0600.
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<ContentFile>(new ContentFile(buffer.data(), fd));
}

ContentFile::~ContentFile() {
    if (fd_ >= 0)
        ::close(fd_);
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

bool ContentFile::append(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0)
        return false;
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(put));
        size_ += static_cast<std::uint64_t>(put);
    }
    return true;
}

bool ContentFile::finish() {
    if (fd_ < 0)
        return false;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed;
}

}  // namespace velmarq::pst

#include "pst/item/content_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <vector>

#include "platform/write_all.h"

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
    const std::size_t put = platform::WriteAll(fd_, bytes);
    size_ += put;
    return put == bytes.size();
}

bool ContentFile::finish() {
    if (fd_ < 0)
        return false;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed;
}

}  // namespace velmarq::pst

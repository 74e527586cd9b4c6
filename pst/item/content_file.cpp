#include "pst/item/content_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/write_all.h"

namespace velmarq::pst {

std::unique_ptr<ContentFile> ContentFile::Create(const std::filesystem::path& folder,
                                                 const std::string& namePattern) {
    constexpr std::string_view kRandom = "XXXXXX";
    const std::size_t random = namePattern.rfind(kRandom);
    if (!namePattern.empty() && random == std::string::npos)
        return nullptr;
    const std::string name =
        (folder / (namePattern.empty() ? ".velmarq-content-XXXXXX" : namePattern)).string();
    const int suffix =
        namePattern.empty() ? 0 : static_cast<int>(namePattern.size() - random - kRandom.size());
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    // mkostemps makes the file new, mode 0600.
    const int fd = ::mkostemps(buffer.data(), suffix, O_CLOEXEC);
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

#include "engine/core/temp_attachment_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "engine/core/preview_text.h"
#include "platform/mailbox_names.h"
#include "platform/write_all.h"

namespace velmarq::engine {
namespace {

constexpr int kNamedAttempts = 3;

bool present(const std::optional<std::string>& text) {
    return text && !text->empty();
}

// The part after the last "/" or "\": names may carry the sender's folder in either form.
std::string withoutFolderPart(const std::string& name) {
    const std::size_t separator = name.find_last_of("/\\");
    return separator == std::string::npos ? name : name.substr(separator + 1);
}

// An extension is used only when the name filter would leave it as it is: one taken from a
// folder part ("a.b/c") or holding control characters is none.
std::string extensionOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size())
        return {};
    const std::string_view after = std::string_view(name).substr(dot + 1);
    return platform::SanitizeMailboxName(after) == after ? name.substr(dot) : std::string();
}

}  // namespace

AttachmentName NameOfAttachment(const pst::AttachmentRecord& attachment,
                                std::uint32_t& unnamedCount) {
    std::string stored;
    if (present(attachment.pszLongFilename))
        stored = *attachment.pszLongFilename;
    else if (present(attachment.pszFilename))
        stored = *attachment.pszFilename;
    else if (present(attachment.pszDisplayName))
        stored = *attachment.pszDisplayName;
    else
        stored = "fileno " + std::to_string(unnamedCount++);
    return {withoutFolderPart(stored), extensionOf(stored)};
}

std::string TempFileName(const AttachmentName& name, std::uint32_t n, std::size_t folderBytes,
                         int attempt) {
    const std::string extension =
        name.extension.size() < kMaxFallbackExtensionBytes ? name.extension : std::string();
    if (attempt >= kNamedAttempts)
        return "unknown" + std::to_string(n) + extension;
    if (folderBytes + name.name.size() < kMaxTempPathBytes)
        return std::to_string(n) + platform::SanitizeMailboxName(name.name);
    return std::to_string(n) + "Unknownfile" + std::to_string(n + 1) + extension;
}

TempAttachmentFiles::~TempAttachmentFiles() {
    DeleteFiles();
}

TempAttachmentFiles::TempAttachmentFiles(TempAttachmentFiles&& other) noexcept
    : folder_(std::move(other.folder_)),
      nextNumber_(other.nextNumber_),
      unnamedCount_(other.unnamedCount_),
      files_(std::move(other.files_)) {
    other.files_.clear();
}

TempAttachmentFiles& TempAttachmentFiles::operator=(TempAttachmentFiles&& other) noexcept {
    if (this != &other) {
        DeleteFiles();
        folder_ = std::move(other.folder_);
        nextNumber_ = other.nextNumber_;
        unnamedCount_ = other.unnamedCount_;
        files_ = std::move(other.files_);
        other.files_.clear();
    }
    return *this;
}

bool TempAttachmentFiles::Keep(const std::filesystem::path& file) {
    return files_.Remove(file.string());
}

void TempAttachmentFiles::DeleteFiles() {
    for (const NameListNode& file : files_.nodes())
        ::unlink(file.name.c_str());
    files_.clear();
}

TempAttachmentFile TempAttachmentFiles::Adopt(const pst::AttachmentRecord& attachment,
                                              const std::optional<std::filesystem::path>& file,
                                              const std::optional<std::string>& shownName) {
    const AttachmentName name = NameOfAttachment(attachment, unnamedCount_);
    if (file)
        files_.PushNameNode(file->string());
    return TempAttachmentFile{AttachmentDisplayName(shownName.value_or(name.name)),
                              file.value_or(std::filesystem::path())};
}

std::optional<TempAttachmentFile> TempAttachmentFiles::Write(
    const pst::AttachmentRecord& attachment) {
    const AttachmentName name = NameOfAttachment(attachment, unnamedCount_);
    // The separator counts with the folder, as the folder's text ends with one.
    const std::size_t folderBytes = folder_.native().size() + 1;
    std::filesystem::path path;
    int fd = -1;
    for (int attempt = 0; attempt < kAttempts && fd < 0; ++attempt) {
        path = folder_ / TempFileName(name, nextNumber_++, folderBytes, attempt);
        if (!platform::isInsideFolder(folder_, path))
            continue;
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    if (fd < 0)
        return std::nullopt;
    files_.PushNameNode(path.string());
    std::span<const std::uint8_t> content;
    if (attachment.pbData)
        content = attachment.pbData->bytes().first(
            std::min<std::size_t>(attachment.cbData, attachment.pbData->size()));
    const bool written = platform::WriteAll(fd, content) == content.size();
    const bool closed = ::close(fd) == 0;
    if (!written || !closed)
        return std::nullopt;
    return TempAttachmentFile{AttachmentDisplayName(name.name), std::move(path)};
}

}  // namespace velmarq::engine

// Attachments written to files in the private temporary folder, so that the reading pane and the
// preview dialogs can open them. A file is made new (never over another one) with mode 0600 under
// a name built from a running number and the attachment's name, filtered like every name taken
// from a mailbox; the object that made the files deletes them when it goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/name_list.h"
#include "pst/item/decoded_item.h"

namespace velmarq::engine {

// The longest folder path plus name (in bytes) that still gives "<n><name>"; a longer one gives
// "<n>Unknownfile<n+1><extension>".
inline constexpr std::size_t kMaxTempPathBytes = 250;
// Extensions this long or longer are left off the "Unknownfile" and "unknown" names.
inline constexpr std::size_t kMaxFallbackExtensionBytes = 6;

struct AttachmentName {
    std::string name;       // the long name, else the short name, else "fileno <k>"; no folder part
    std::string extension;  // from the last "." of the name as stored (".txt"), or empty
};

// The name of an attachment. `unnamedCount` numbers the attachments that have no name and grows
// by one for each.
AttachmentName NameOfAttachment(const pst::AttachmentRecord& attachment,
                                std::uint32_t& unnamedCount);

// The file name of creation attempt `attempt` (0 to 5) with running number n, in a folder whose
// path has folderBytes bytes: the first three attempts use the name (or "Unknownfile" when the
// path would be too long), the last three "unknown<n><extension>".
std::string TempFileName(const AttachmentName& name, std::uint32_t n, std::size_t folderBytes,
                         int attempt);

struct TempAttachmentFile {
    std::string displayName;     // AttachmentDisplayName of the attachment's name
    std::filesystem::path path;  // the file made for it
};

class TempAttachmentFiles {
  public:
    static constexpr int kAttempts = 6;

    explicit TempAttachmentFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}
    ~TempAttachmentFiles();
    TempAttachmentFiles(TempAttachmentFiles&& other) noexcept;
    TempAttachmentFiles& operator=(TempAttachmentFiles&& other) noexcept;
    TempAttachmentFiles(const TempAttachmentFiles&) = delete;
    TempAttachmentFiles& operator=(const TempAttachmentFiles&) = delete;

    // Writes the attachment's content (all cbData bytes the decoder kept) to a new file. Nothing
    // when no file could be made in six attempts or its content could not be written; a file
    // that was made stays listed, so that it is still deleted.
    std::optional<TempAttachmentFile> Write(const pst::AttachmentRecord& attachment);
    // An attachment whose file another writer made in the folder: named as Write names it, or
    // `shownName` when given, and deleted with the others. Without a file the attachment keeps
    // its name and an empty path.
    TempAttachmentFile Adopt(const pst::AttachmentRecord& attachment,
                             const std::optional<std::filesystem::path>& file,
                             const std::optional<std::string>& shownName = std::nullopt);

    const std::filesystem::path& folder() const { return folder_; }
    // The files made so far, newest first.
    const NameList& files() const { return files_; }
    // Deletes every file made so far.
    void DeleteFiles();
    // Lets go of one file that another program may still read: it is no longer deleted with the
    // others and stays until its folder goes. False when the file is not one of these.
    bool Keep(const std::filesystem::path& file);

  private:
    std::filesystem::path folder_;
    std::uint32_t nextNumber_ = 0;
    std::uint32_t unnamedCount_ = 0;
    NameList files_;
};

}  // namespace velmarq::engine

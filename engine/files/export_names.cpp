#include "engine/files/export_names.h"

#include <system_error>

#include "platform/mailbox_names.h"
#include "store/model/utf.h"

namespace velmarq::engine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kForbidden = "\\,/:?*\"<>|";
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

bool isForbidden(char ch) {
    return kForbidden.find(ch) != std::string_view::npos;
}

std::size_t countCodePoints(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count)
        store::utf::decodeNext(text, pos);
    return count;
}

// The first count code points of text.
std::string_view firstCodePoints(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count && pos < text.size(); ++i)
        store::utf::decodeNext(text, pos);
    return text.substr(0, pos);
}

std::string_view trimmed(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(kWhiteSpace);
    if (begin == std::string_view::npos)
        return {};
    const std::size_t end = text.find_last_not_of(kWhiteSpace);
    return text.substr(begin, end - begin + 1);
}

// Whether anything is at path, without following a link; an error other than "not there" is
// reported, never taken for a free name.
std::optional<bool> isTaken(const fs::path& path, std::error_code& ec) {
    const auto status = fs::symlink_status(path, ec);
    if (status.type() == fs::file_type::not_found) {
        ec.clear();
        return false;
    }
    if (ec || status.type() == fs::file_type::none)
        return std::nullopt;
    return true;
}

// A call on the file system failed: its errno goes with the reason.
ExportPathResult failed(std::string error, const std::error_code& ec) {
    return {std::nullopt, std::move(error), ec.value()};
}

// Candidate n of a wanted path: the path itself for 0, then its stem followed by n - 1 and the
// extension.
ExportPathResult uniqueName(const fs::path& path, std::string_view extension,
                            std::uint64_t& candidateNumber,
                            const std::unordered_set<std::string>* held = nullptr) {
    const std::string whole = path.native();
    if (whole.size() <= 4)
        return {std::nullopt, "no file name in " + whole};
    const std::string stem = whole.substr(0, whole.size() - 4);
    // Ends: each candidate taken is an entry of a folder, and a folder holds finitely many.
    for (std::uint64_t n = candidateNumber;; ++n) {
        fs::path candidate =
            n == 0 ? path : fs::path(stem + std::to_string(n - 1) + std::string(extension));
        if (held && held->count(candidate.native()))
            continue;
        std::error_code ec;
        const auto taken = isTaken(candidate, ec);
        if (!taken)
            return failed("cannot examine " + candidate.string() + ": " + ec.message(), ec);
        if (!*taken) {
            candidateNumber = n;
            return {std::move(candidate), {}};
        }
    }
}

// Creates folder when missing, then checks that what is there is a real folder: symlink_status
// does not follow a link, so a link planted in the folder's place is seen as one.
ExportPathResult makeFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directory(folder, ec);
    if (ec && ec != std::errc::file_exists)
        return failed("cannot create " + folder.string() + ": " + ec.message(), ec);
    const auto status = fs::symlink_status(folder, ec);
    if (ec)
        return failed("cannot examine " + folder.string() + ": " + ec.message(), ec);
    if (status.type() == fs::file_type::symlink)
        return {std::nullopt, folder.string() + " is a symbolic link"};
    if (status.type() != fs::file_type::directory)
        return {std::nullopt, folder.string() + " is not a folder"};
    return {folder, {}};
}

// Bounds the descent on a tree someone else keeps changing.
constexpr int kMostFolderDepth = 512;

bool removeIfEmpty(const fs::path& folder, int depth) {
    if (depth > kMostFolderDepth)
        return false;
    std::error_code ec;
    bool empty = true;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statusError;
        const auto status = it->symlink_status(statusError);
        if (statusError || status.type() != fs::file_type::directory ||
            !removeIfEmpty(it->path(), depth + 1))
            empty = false;
    }
    if (ec)
        return false;
    return empty && fs::remove(folder, ec);
}

}  // namespace

std::optional<std::string_view> FileExtensionOf(SaveFormat format) {
    switch (format) {
        case SAVE_ONE_MSG:
        case SAVE_ALL_MSG:
            return ".msg";
        case SAVE_ONE_EML:
        case SAVE_ALL_EML:
            return ".eml";
        case SAVE_ONE_RTF:
        case SAVE_ALL_RTF:
            return ".rtf";
        case SAVE_ONE_HTML:
        case SAVE_ALL_HTML:
            return ".html";
        case SAVE_ONE_PDF:
        case SAVE_ALL_PDF:
            return ".pdf";
        default:
            return std::nullopt;
    }
}

void RemoveEmptyFolderTree(const fs::path& folder) {
    removeIfEmpty(folder, 0);
}

std::string ExportFolderName(std::string_view name) {
    std::string replaced(name);
    for (char& ch : replaced) {
        if (isForbidden(ch))
            ch = '_';
    }
    return platform::SanitizeMailboxName(trimmed(replaced));
}

std::string ExportStem(std::string_view subjectOrTopic, std::size_t exportFolderLength) {
    std::string kept;
    kept.reserve(subjectOrTopic.size());
    for (char ch : subjectOrTopic) {
        if (!isForbidden(ch))
            kept.push_back(ch);
    }
    std::string_view stem(kept);
    if (countCodePoints(stem) >= 51)
        stem = firstCodePoints(stem, 40);
    const std::size_t length = countCodePoints(stem);
    if (length >= 15 && length + exportFolderLength >= 251)
        stem = firstCodePoints(stem, 10);
    // The filter turns a name with nothing usable left into "_"; a mail file is then "Unknown".
    std::string sanitized = platform::SanitizeMailboxName(stem);
    if (sanitized == "_" && stem != "_")
        return "Unknown";
    return sanitized;
}

std::size_t ExportFolderLength(const fs::path& exportFolder) {
    return countCodePoints(exportFolder.native()) + 1;
}

ExportPathResult MakeUniqueMsgName(const fs::path& path) {
    std::uint64_t first = 0;
    return uniqueName(path, ".msg", first);
}

ExportPathResult MakeUniqueExportName(const fs::path& path, SaveFormat format) {
    return UniqueExportNames().next(path, format);
}

ExportPathResult UniqueExportNames::next(const fs::path& path, SaveFormat format) {
    const auto extension = FileExtensionOf(format);
    if (!extension)
        return {std::nullopt, "not a format mail is saved as files in"};
    // The candidate given last time is tried again: a file that could not be written left it free.
    std::uint64_t& candidate = candidates_[path.native()];
    return uniqueName(path, *extension, candidate, &held_);
}

ExportPathResult UniqueExportNames::hold(const fs::path& path, SaveFormat format) {
    ExportPathResult result = next(path, format);
    if (result.path)
        held_.insert(result.path->native());
    return result;
}

ExportPathResult CreateExportFolders(const fs::path& datedFolder,
                                     const std::vector<std::string>& folderNames) {
    try {
        if (ExportPathResult made = makeFolder(datedFolder); !made.path)
            return made;
        fs::path folder = datedFolder;
        for (const std::string& name : folderNames) {
            folder /= ExportFolderName(name);
            if (!platform::isInsideFolder(datedFolder, folder))
                return {std::nullopt, folder.string() + " lies outside " + datedFolder.string()};
            if (ExportPathResult made = makeFolder(folder); !made.path)
                return made;
        }
        return {std::move(folder), {}};
    } catch (const std::exception& e) {
        // absolute() and path building may throw (no memory, no working folder).
        return {std::nullopt, std::string("cannot build the export folder: ") + e.what()};
    }
}

}  // namespace velmarq::engine

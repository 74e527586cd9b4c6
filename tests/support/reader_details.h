// Each item the independent readers export from a PST, with what a save's test compares: its
// folder, kind, subject, the digests of its attachments and, from pffexport, its recipients.
// Messages embedded in other items are not listed as items of their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace velmarq::test {

struct ReaderRecipient {
    std::string name;
    std::string address;
    std::int32_t type = 0;  // 1 To, 2 Cc, 3 Bcc
    auto operator<=>(const ReaderRecipient&) const = default;
};

struct ReaderItem {
    std::vector<std::string> folder;  // folder names from the reader's top, outermost first
    std::uint32_t kind = 0;           // an ItemKind
    std::string subject;
    std::multiset<std::string> attachmentDigests;  // SHA-256 of each attachment file written
    std::vector<ReaderRecipient> recipients;       // pffexport only, sorted
};

struct ReaderItems {
    bool succeeded = false;  // the reader ran and exited 0
    std::vector<ReaderItem> items;
};

// pffexport: an item's attachments are the files of its "Attachments" folder (an embedded message
// is a folder there, not counted); recipients from its "Recipients.txt".
ReaderItems PffexportItems(const std::filesystem::path& pst, const std::filesystem::path& workDir);
// readpst: an item is a file named by its number, its attachments the files "<number>-<name>"
// beside it (it writes none for an empty attachment).
ReaderItems ReadpstItems(const std::filesystem::path& pst, const std::filesystem::path& workDir);

}  // namespace velmarq::test

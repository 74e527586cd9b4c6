/*
 * Runs pffexport or readpst on a PST and turns the tree of files it writes into a list of items to
 * compare. Both entry points export into their own subfolder of workDir, copy the tool's success
 * flag, return without items if it failed, and otherwise walk the export with a callback that
 * fills one ReaderItem per item. An item's folder comes from its place in the tree, and
 * attachments are recorded by digest, so their file names play no part in a comparison.
 */
#include "tests/support/reader_details.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>

#include "tests/support/pffexport.h"
#include "tests/support/reader_items.h"
#include "tests/support/readpst.h"
#include "tests/support/sha256.h"

namespace velmarq::test {
namespace {

namespace fs = std::filesystem;

// Drops the "." that fs::relative gives for two equal paths, so an item directly under the root
// gets an empty list, while "Top/Inbox" gives "Top" and "Inbox".
std::vector<std::string> componentsOf(const fs::path& relative) {
    std::vector<std::string> out;
    for (const fs::path& part : relative)
        if (!part.empty() && part != ".")
            out.push_back(part.string());
    return out;
}

// "Display name:\t\tBob" blocks, one per recipient, separated by blank lines.
std::vector<ReaderRecipient> pffRecipients(const fs::path& file) {
    // A value not in this table becomes -1, which keeps it apart from the 0 of a recipient without
    // a type line.
    static const std::map<std::string, std::int32_t> kTypes = {
        {"To", 1}, {"CC", 2}, {"Cc", 2}, {"BCC", 3}, {"Bcc", 3}};
    std::vector<ReaderRecipient> out;
    std::ifstream in(file);
    std::optional<ReaderRecipient> current;
    // Does nothing when no block is open, so several blank lines in a row add no empty recipients.
    const auto flush = [&] {
        if (current)
            out.push_back(*current);
        current.reset();
    };
    for (std::string line; std::getline(in, line);) {
        if (line.ends_with('\r'))
            line.pop_back();
        const auto colon = line.find(':');
        if (line.empty() || colon == std::string::npos) {
            flush();
            continue;
        }
        const std::string label = line.substr(0, colon);
        const auto start = line.find_first_not_of('\t', colon + 1);
        const std::string value = start == std::string::npos ? "" : line.substr(start);
        if (!current)
            current.emplace();
        if (label == "Display name")
            current->name = value;
        else if (label == "Email address")
            current->address = value;
        else if (label == "Recipient type")
            current->type = kTypes.contains(value) ? kTypes.at(value) : -1;
    }
    // The last block may end with the file instead of a blank line.
    flush();
    // Sorted so that a comparison does not depend on the order in which the reader wrote them.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

ReaderItems PffexportItems(const fs::path& pst, const fs::path& workDir) {
    ReaderItems out;
    std::filesystem::create_directories(workDir);
    const PffExport exported = runPffexport(pst, workDir / "pffexport-items");
    out.succeeded = exported.succeeded;
    if (!exported.succeeded || !fs::exists(exported.root))
        return out;
    WalkPffexport(exported.root,
                  [&](const fs::path& dir, std::uint32_t kind, const std::string& type) {
                      ReaderItem item;
                      // The item is itself a folder, so its parent is the folder that holds it.
                      item.folder = componentsOf(fs::relative(dir.parent_path(), exported.root));
                      item.kind = kind;
                      item.subject = PffexportItemValue(dir, type, "Subject:").value_or("");
                      if (fs::is_directory(dir / "Attachments"))
                          for (const auto& a : fs::directory_iterator(dir / "Attachments"))
                              if (a.is_regular_file())
                                  item.attachmentDigests.insert(Sha256OfFile(a.path()));
                      if (fs::exists(dir / "Recipients.txt"))
                          item.recipients = pffRecipients(dir / "Recipients.txt");
                      out.items.push_back(std::move(item));
                  });
    return out;
}

ReaderItems ReadpstItems(const fs::path& pst, const fs::path& workDir) {
    ReaderItems out;
    const ReadpstExport exported = runReadpst(pst, workDir / "readpst-items");
    out.succeeded = exported.succeeded;
    if (!exported.succeeded)
        return out;
    WalkReadpst(exported.root, [&](const fs::path& file, const KindAndSubject& seen) {
        const std::string number = file.filename().string();
        ReaderItem item;
        item.folder = componentsOf(fs::relative(file.parent_path(), exported.root));
        item.kind = seen.first;
        item.subject = seen.second;
        // The dash keeps numbers apart: item "1" takes "1-a.txt" but not "12-b.txt".
        for (const auto& a : fs::directory_iterator(file.parent_path()))
            if (a.is_regular_file() && a.path().filename().string().starts_with(number + "-"))
                item.attachmentDigests.insert(Sha256OfFile(a.path()));
        out.items.push_back(std::move(item));
    });
    return out;
}

}  // namespace velmarq::test

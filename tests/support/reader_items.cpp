/*
 * Reads the exports of pffexport and readpst and reduces them to kinds and subjects that can be
 * compared. WalkPffexport and WalkReadpst go through an export tree and call a visitor for each
 * item; the ListWith functions and FiledByPffexport run a tool, then fill a listing from such a
 * walk. A pffexport item is a folder whose name gives its kind, a readpst item a file whose
 * opening text gives it, and kind 0 means that nothing known was recognised. WithContactSubjects
 * afterwards brings readpst's contact names in line with pffexport's subjects.
 */
#include "tests/support/reader_items.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

#include "pst/item/decoded_item.h"
#include "tests/support/mime_header.h"
#include "tests/support/pffexport.h"
#include "tests/support/readpst.h"

namespace velmarq::test {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first line of a pffexport text file labelled `label` ("Subject:"), its value after the tabs.
std::optional<std::string> pffValue(const fs::path& file, std::string_view label) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(label)) {
            // "Subject:" followed by two tabs and "Hi" gives "Hi". A label with nothing after its
            // tabs gives an empty string, which callers can tell from the nullopt of a missing
            // label.
            const auto start = line.find_first_not_of('\t', label.size());
            return start == std::string::npos ? "" : line.substr(start);
        }
    return std::nullopt;
}

}  // namespace

// The value is in the item's Outlook headers, or in the file named after its type.
std::optional<std::string> PffexportItemValue(const fs::path& dir, const std::string& prefix,
                                              std::string_view label) {
    // The type's own file, such as "Message.txt", is read only when the headers file is absent or
    // lacks the label. A label with an empty value counts as found and ends the search.
    for (const std::string& name : {std::string("OutlookHeaders.txt"), prefix + ".txt"}) {
        const fs::path file = dir / name;
        if (auto value = fs::exists(file) ? pffValue(file, label) : std::nullopt)
            return value;
    }
    return std::nullopt;
}

namespace {

// iCalendar text escapes: "\," "\;" "\\" and "\n".
std::string unescapeCalendarText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
            out += text[i] == 'n' || text[i] == 'N' ? '\n' : text[i];
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

// Takes the first line that starts with the name and a ":" or ";", then joins the folded lines
// after it, each without its one leading space: "SUMMARY:Long ti" and " tle" give "Long title".
// The result is empty if there is no such line.
std::string CalendarValue(const std::string& text, const std::string& name) {
    std::istringstream in(text);
    std::optional<std::string> value;
    for (std::string line; std::getline(in, line);) {
        if (line.ends_with('\r'))
            line.pop_back();
        if (value) {
            if (!line.starts_with(' '))
                break;
            *value += line.substr(1);
        } else if (line.starts_with(name + ":") || line.starts_with(name + ";")) {
            // Skips parameters as well as the name: "SUMMARY;LANGUAGE=en:Hi" gives "Hi".
            value = line.substr(line.find(':') + 1);
        }
    }
    // Unescaping waits until the lines are joined, because a fold can part a backslash from the
    // character it escapes.
    return unescapeCalendarText(value.value_or(""));
}

// Text with none of the known openings is taken as mail, so kind 0 comes only from a calendar that
// holds none of the listed components.
KindAndSubject ReadpstItemOf(const std::string& text) {
    if (text.starts_with("BEGIN:VCARD"))
        return {pst::ITEM_KIND_CONTACT, CalendarValue(text, "FN")};
    // readpst writes a journal entry as a bare VJOURNAL, without the calendar around it.
    if (text.starts_with("BEGIN:VJOURNAL"))
        return {pst::ITEM_KIND_JOURNAL, CalendarValue(text, "SUMMARY")};
    if (text.starts_with("BEGIN:VCALENDAR")) {
        static const std::pair<const char*, std::uint32_t> kComponents[] = {
            {"BEGIN:VEVENT", pst::ITEM_KIND_APPOINTMENT},
            {"BEGIN:VTODO", pst::ITEM_KIND_TASK},
            {"BEGIN:VJOURNAL", pst::ITEM_KIND_JOURNAL},
        };
        // The order of the table decides, not the order in the text: a calendar with both a VTODO
        // and a VEVENT is an appointment.
        for (const auto& [begin, kind] : kComponents)
            if (text.find(begin) != std::string::npos)
                return {kind, CalendarValue(text, "SUMMARY")};
        return {0, ""};
    }
    return {pst::ITEM_KIND_MAIL, DecodeEncodedWords(HeaderValue(text, "Subject"))};
}

// Returns 0 for an unknown name, which WalkPffexport relies on to tell items from plain folders.
std::uint32_t KindOfPffexportItem(const std::string& prefix) {
    static const std::map<std::string, std::uint32_t> kinds = {
        {"Message", pst::ITEM_KIND_MAIL},        {"Appointment", pst::ITEM_KIND_APPOINTMENT},
        {"Meeting", pst::ITEM_KIND_APPOINTMENT}, {"Contact", pst::ITEM_KIND_CONTACT},
        {"Task", pst::ITEM_KIND_TASK},           {"Note", pst::ITEM_KIND_STICKY_NOTE},
        {"Activity", pst::ITEM_KIND_JOURNAL},    {"DistributionList", pst::ITEM_KIND_DIST_LIST},
    };
    auto it = kinds.find(prefix);
    return it == kinds.end() ? 0 : it->second;
}

void WalkPffexport(const fs::path& root, const PffItemVisitor& onItem,
                   const std::function<void(const fs::path&)>& onFolder) {
    // The whole name must be letters and exactly five digits, as in "Message00001". A folder
    // called "Project12345" fits too, but its letters are no known type, so it is walked as a
    // plain folder.
    static const std::regex itemName("([A-Za-z]+)[0-9]{5}");
    std::vector<fs::path> pending = {root};
    while (!pending.empty()) {
        const fs::path folder = pending.back();
        pending.pop_back();
        for (const auto& e : fs::directory_iterator(folder)) {
            if (!e.is_directory())
                continue;
            // Needs a name of its own, because the match results point into this string.
            const std::string base = e.path().filename().string();
            std::smatch m;
            if (std::regex_match(base, m, itemName) && KindOfPffexportItem(m[1]) != 0) {
                // An item's folder is not added to pending, so messages embedded in it are never
                // visited as items.
                onItem(e.path(), KindOfPffexportItem(m[1]), m[1]);
                continue;
            }
            if (onFolder)
                onFolder(e.path());
            pending.push_back(e.path());
        }
    }
}

void WalkReadpst(const fs::path& root, const ReadpstItemVisitor& onItem) {
    // An item is a file named by its number; its attachments lie beside it as "N-name".
    static const std::regex itemFile("[0-9]+");
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || !std::regex_match(e.path().filename().string(), itemFile))
            continue;
        const KindAndSubject item = ReadpstItemOf(readText(e.path()));
        if (item.first != 0)
            onItem(e.path(), item);
    }
}

ReaderListing ListWithPffexport(const fs::path& pst, const fs::path& workDir) {
    ReaderListing out;
    const PffExport exported = runPffexport(pst, workDir / "pffexport");
    out.succeeded = exported.succeeded;
    if (!exported.succeeded || !fs::exists(exported.root))
        return out;
    WalkPffexport(
        exported.root, [&](const fs::path& dir, std::uint32_t kind, const std::string& type) {
            const std::string subject = PffexportItemValue(dir, type, "Subject:").value_or("");
            out.items.insert({kind, subject});
            // Remembers each contact's subject under its "File under" value, which
            // WithContactSubjects uses as the key.
            if (kind == pst::ITEM_KIND_CONTACT)
                if (auto fileAs = PffexportItemValue(dir, type, "File under:"))
                    out.contactSubjectByFileAs[*fileAs] = subject;
        });
    return out;
}

FiledListing FiledByPffexport(const fs::path& pst, const fs::path& workDir) {
    FiledListing out;
    // Sets the export mode explicitly, where ListWithPffexport keeps the default, and writes to a
    // separate subfolder so that the two exports do not mix.
    const PffExport exported =
        runPffexport(pst, workDir / "pffexport-allocated", {.mode = "allocated"});
    out.succeeded = exported.succeeded;
    if (!exported.succeeded || !fs::exists(exported.root))
        return out;
    WalkPffexport(
        exported.root, [&](const fs::path& dir, std::uint32_t kind, const std::string& type) {
            // Written with forward slashes on every platform; an item directly under the root gets
            // ".".
            const std::string folder =
                dir.parent_path().lexically_relative(exported.root).generic_string();
            const std::string subject = PffexportItemValue(dir, type, "Subject:").value_or("");
            out.items.insert({folder, {kind, subject}});
        });
    return out;
}

ReaderListing ListWithReadpst(const fs::path& pst, const fs::path& workDir) {
    ReaderListing out;
    const ReadpstExport exported = runReadpst(pst, workDir / "readpst");
    out.succeeded = exported.succeeded;
    if (!exported.succeeded)
        return out;
    WalkReadpst(exported.root,
                [&](const fs::path&, const KindAndSubject& item) { out.items.insert(item); });
    return out;
}

// Looks up each readpst contact's name among pffexport's "File under" values and, if found, puts
// that contact's subject in its place. With "Doe, Jane" filed for the subject "Jane Doe", a
// contact named "Doe, Jane" becomes "Jane Doe". Other kinds and unmatched contacts keep their
// names.
ItemBag WithContactSubjects(const ItemBag& readpstItems, const ReaderListing& pffexport) {
    ItemBag out;
    for (const auto& [kind, name] : readpstItems) {
        const auto known = pffexport.contactSubjectByFileAs.find(name);
        const bool contact = kind == pst::ITEM_KIND_CONTACT;
        out.insert({kind, contact && known != pffexport.contactSubjectByFileAs.end() ? known->second
                                                                                     : name});
    }
    return out;
}

// The shell command exits with 0 only if both tools are found on the path.
bool ReadersInstalled() {
    return std::system(
               "command -v readpst > /dev/null 2>&1 && "
               "command -v pffexport > /dev/null 2>&1") == 0;
}

}  // namespace velmarq::test

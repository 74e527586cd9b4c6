// What the independent readers list of a PST, as the kind and subject of every item (messages
// embedded in other items not counted): pffexport (pff-tools) and readpst (pst-utils), each run
// into a folder of the caller's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace velmarq::test {

using KindAndSubject = std::pair<std::uint32_t, std::string>;  // an ItemKind and the subject
using ItemBag = std::multiset<KindAndSubject>;

struct ReaderListing {
    bool succeeded = false;  // the reader ran and exited 0
    ItemBag items;
    // pffexport: each contact's subject by its file-as name, the name readpst shows instead.
    std::map<std::string, std::string> contactSubjectByFileAs;
};

// The item kind of a pffexport item folder's name ("Message", "Task", ...); 0 when unknown.
std::uint32_t KindOfPffexportItem(const std::string& prefix);

// Walks what pffexport exported below root: `onItem` for every item folder ("Message00001", ...)
// with its kind and type name ("Message"), not entered; `onFolder` for every other folder.
using PffItemVisitor = std::function<void(const std::filesystem::path& dir, std::uint32_t kind,
                                          const std::string& type)>;
void WalkPffexport(const std::filesystem::path& root, const PffItemVisitor& onItem,
                   const std::function<void(const std::filesystem::path&)>& onFolder = {});

// A value of a pffexport item folder labelled `label` ("Subject:"): from its Outlook headers, else
// from the file named after its type ("Task.txt"); nothing when neither has it.
std::optional<std::string> PffexportItemValue(const std::filesystem::path& dir,
                                              const std::string& type, std::string_view label);
// The unfolded, unescaped value of the first line called name in a vCard or iCalendar text, with
// or without parameters ("DTSTART;VALUE=DATE-TIME:..."); empty when there is none.
std::string CalendarValue(const std::string& text, const std::string& name);
// The kind and subject of one file readpst wrote (mail, vCard or iCalendar); kind 0 when unknown.
KindAndSubject ReadpstItemOf(const std::string& text);

// Walks what readpst wrote below root: `onItem` for every item file of a kind it writes, with
// its kind and subject.
using ReadpstItemVisitor =
    std::function<void(const std::filesystem::path& file, const KindAndSubject& item)>;
void WalkReadpst(const std::filesystem::path& root, const ReadpstItemVisitor& onItem);

ReaderListing ListWithPffexport(const std::filesystem::path& pst,
                                const std::filesystem::path& workDir);

// An item with the path of the folder it lies in, as folder names joined by "/" from the top of
// the folder tree ("Top of Personal Folders/Inbox").
using FiledItem = std::pair<std::string, KindAndSubject>;
using FiledItems = std::multiset<FiledItem>;
struct FiledListing {
    bool succeeded = false;
    FiledItems items;
};
// What pffexport exports of the items the file's own trees hold (-m allocated), by folder.
FiledListing FiledByPffexport(const std::filesystem::path& pst,
                              const std::filesystem::path& workDir);
// readpst writes a contact's file-as name, not its subject: its contacts carry that name.
ReaderListing ListWithReadpst(const std::filesystem::path& pst,
                              const std::filesystem::path& workDir);
// readpst's items with each contact's file-as name replaced by the subject pffexport gives the
// contact of that file-as name, when it lists one.
ItemBag WithContactSubjects(const ItemBag& readpstItems, const ReaderListing& pffexport);

// Whether both readers are installed.
bool ReadersInstalled();

}  // namespace velmarq::test

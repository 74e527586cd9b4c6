// The comparison of a saved PST with its source: every item the engine listed from the source is
// looked for in a reading of the saved file (our reader's, or an independent reader's export)
// with what the save must keep of it. Each function returns the differences, one a line; empty
// when there are none.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/engine/save/store_items.h"
#include "tests/support/reader_details.h"

namespace velmarq::engine::test {

// The source item as the save writes it: the class by the rule of its kind, the recipient rows
// it adds. Folder, subject, attachments and embedded messages stay as they are.
SeenItem AsSaved(const SeenItem& source);

// Our reader's reading of the saved file against the source's listing: every source item has a
// saved item of the same folder, kind, class, subject, recipients, attachments and embedded
// messages (subjects, attachments and nesting). An item the source lists under "Lost&Found" only
// needs to be in some "Lost&Found..." folder: the save makes folders for it that the load only
// lists. `strays` gets the saved items no source item took.
std::string CompareWithSaved(const std::vector<SeenItem>& source,
                             const std::vector<SeenItem>& saved,
                             std::vector<const SeenItem*>* strays = nullptr);

// What to ask of an independent reader's export of the saved file.
struct ReaderRules {
    std::string reader;              // its name, for the messages
    std::set<std::uint32_t> kinds;   // the item kinds it exports
    bool allAttachments = true;      // false: it writes no file for an empty attachment
    bool recipientsOfMail = false;   // its recipient list of mail is compared
    bool contactsByFileAs = false;   // it names a contact by its file-as name, not its subject
    bool contactAttachments = true;  // false: it writes no files for a contact's attachments
    // Source items it never shows, by class (compared exactly), each with the reason.
    std::set<std::string> skippedClasses;
};

// Every source item of a kind the reader exports is among its items: the same folder (its own
// top folder, or store name, left out), kind, subject and attachment digests (a subset of what
// it wrote when it writes files for the embedded messages' attachments too), and recipients when
// asked for.
std::string CompareWithReader(const std::vector<SeenItem>& source,
                              const velmarq::test::ReaderItems& reader, const ReaderRules& rules);

}  // namespace velmarq::engine::test

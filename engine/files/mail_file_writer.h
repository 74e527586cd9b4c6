// engine/files/ holds mail saved as MSG, EML, RTF, HTML and PDF files: the file writer, export
// names, the PDF layout, embedded messages as files.
//
// One decoded mail saved as a file of its own (MSG, EML, RTF, HTML or PDF) in its export folder:
// the mail steps of the store's mail writer on a file-backed item, embedded messages included,
// then the file written under the first free name for its stem (a PDF drawn from what the item
// reads back).
#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>

#include "engine/files/export_names.h"
#include "engine/files/mail_pdf_file.h"
#include "engine/write/item_write.h"

namespace velmarq::engine {

// Where and how the mail is saved, taken from the job's options.
struct MailFileTarget {
    SaveFormat format = SAVE_ALL_MSG;     // one of the MSG, EML, RTF, HTML and PDF formats
    std::filesystem::path datedFolder;    // no file is ever written outside it
    std::filesystem::path exportFolder;   // the folder the file goes into
    bool reportRow = true;                // all-mail saves: the saved mail's row and ItemDone
    const MailPdfOptions* pdf = nullptr;  // the PDF formats: none, no PDF can be drawn
    UniqueExportNames* names = nullptr;   // the save's numbering of equal names; none: one file
    // Names the file in place of the mail's own subject; none: the mail's (MailFileStemOf).
    std::optional<std::string> subject = std::nullopt;
};

// The stem of a mail's file: its subject, else (normal scan) its conversation topic, through
// ExportStem; "Unknown" without either; the Advance Scan names a mail without subject
// " Unknown" at once.
std::string MailFileStemOf(const pst::DecodedItem& item, const WriterRules& rules,
                           std::size_t exportFolderLength);

// Saves write.item through write.writing's session (its createMessageFromMsgFile makes the
// file-backed item). A mail whose file cannot be made is not written, with the reason; what the
// file could not hold is left out. `written` gets the file's path. Failures of the file are this
// mail's, except those of the destination itself (IsDestinationFailure): their StoreError is
// thrown and ends the job.
void WriteMailFile(ItemWrite& write, const MailFileTarget& target,
                   std::optional<std::filesystem::path>& written);

// A mail file whose first write may be made on another thread: StartMailFile builds the item and
// gives the first name and the writer, the write is made at that name, and FinishMailFile takes
// its outcome on as WriteMailFile does (further names, "Unknown", the written row).
struct MailFileFirstTry {
    std::optional<std::filesystem::path> path;  // none: no name was free (the reason is the item's)
    std::exception_ptr failure;                 // what the write at path threw; none: it wrote
};
struct MailFileStart {
    std::string stem;
    std::function<void(const std::filesystem::path&)> writeAt;  // writes the file at a free path
    MailFileFirstTry first;
};
// None: the mail is not written (the item says why).
std::optional<MailFileStart> StartMailFile(ItemWrite& write, const MailFileTarget& target);
void FinishMailFile(ItemWrite& write, const MailFileTarget& target, const MailFileStart& start,
                    std::optional<std::filesystem::path>& written);

// The save-as format of a save format; none for PST and PDF.
std::optional<store::SaveAsFormat> SaveAsFormatOf(SaveFormat format);
bool IsPdfFormat(SaveFormat format);

}  // namespace velmarq::engine

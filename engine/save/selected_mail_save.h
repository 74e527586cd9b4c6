// Saving the one mail the user chose as a file (MSG, EML, RTF, HTML or PDF) in a new dated folder
// beside the chosen path. The caller tells the user: this job sends nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/item_handle.h"
#include "engine/core/node_decoding.h"
#include "engine/core/save_job.h"
#include "platform/source_file.h"
#include "pst/index/pst_index.h"
#include "store/mail_file/mail_file_options.h"

namespace velmarq::engine {

// What the save takes from the window, copied when it starts.
struct SelectedMailSave {
    SaveFormat format = SAVE_ONE_MSG;  // one of the one-mail formats
    // A path in the chosen folder: the dated folder goes beside it.
    std::filesystem::path outputPath;
    SaveStartTime startTime;
    // The header labels of RTF, HTML and PDF files, and the wrapper of the file (tests plant
    // failures).
    store::MailFileOptions fileOptions;
    // PDFs: the logo's JPEG bytes (none: no logo and no company line), and how a document is made
    // (null: the document drawn with cairo and pango).
    std::vector<std::uint8_t> logoJpeg;
    PdfDocumentFactory makePdfDocument;
};

enum class SelectedMailSaveOutcome {
    Saved,        // the file is at `file`
    SavedInPart,  // the file is at `file`, without what `save.leftOut` names
    NotSaved,     // the item is not a mail, or the format is not one a mail is saved in here
    Failed,       // no file was made; `reason` says why
    Stopped,      // a stop request came before anything was written: no file, no folder
};

struct SelectedMailSaveResult {
    SelectedMailSaveOutcome outcome = SelectedMailSaveOutcome::Failed;
    std::optional<std::filesystem::path> file;
    std::filesystem::path repairedFolder;  // the dated folder, shown to the user
    std::string reason;
    ItemSaveResult save;
};

// Saves the decoded mail. Rules: the scan's (Advance or normal) and the source's layout. Once a
// read of `source` (when given) failed, the file made is removed: it holds zeros, not the mail.
SelectedMailSaveResult SaveSelectedMail(const pst::DecodedItem& item, const ItemHandle& handle,
                                        const SelectedMailSave& save, bool advanceRules,
                                        bool ansiSource, const pst::CodePageConverter* converter,
                                        const platform::SourceFile* source = nullptr);

}  // namespace velmarq::engine

// Showing one selected mail in the reading pane: the mail's node is decoded again, with its
// attachment contents, and its preview record is sent; the attachment files stay in the private
// temporary folder until the caller lets go of them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/engine_sink.h"
#include "engine/core/job_control.h"
#include "engine/core/node_decoding.h"
#include "engine/core/one_item_decode.h"
#include "engine/core/temp_attachment_files.h"
#include "engine/preview/mail_preview.h"
#include "engine/save/selected_mail_save.h"

namespace velmarq::engine {

// What the job takes from the window, copied when it starts.
struct SelectedMailJob {
    std::string sourcePath;
    const pst::CodePageConverter* converter = nullptr;  // null: the default code page
    // Off: the mail is decoded but no preview is sent and no file is made.
    bool singleItemMode = true;
    // Where the private temporary folder goes; empty: DefaultTempRoot().
    std::filesystem::path tempRoot;
    // Set: the mail is saved as a file instead of shown.
    std::optional<SelectedMailSave> save;
    // The job's stop request, asked once before the save writes; null: never stopped.
    const JobControl* control = nullptr;
    // Put in front of the decoder (a test holds the job there); null: the decoder alone.
    NodeDecodingWrapper wrapDecoder;
    // The source as the scan read it (the index's sourceIdentity()): a file that changed since
    // is a read failure. None: not checked.
    std::optional<platform::SourceIdentity> scannedSource{};
};

enum class SelectedMailOutcome {
    Shown,             // the mail's preview was sent
    NotShown,          // the item decoded but is not a mail, or no preview was asked for
    NotDecoded,        // the node does not decode
    StaleHandle,       // the handle names no node of this index
    SourceUnreadable,  // the source file could not be opened; nothing was sent
    SourceReadFailed,  // a read of the source failed, or it is not the file scanned; nothing was
                       // sent and nothing saved
    SaveRan,           // a save was asked for and ran: `saved` says what it made
};

struct SelectedMailResult {
    SelectedMailOutcome outcome = SelectedMailOutcome::NotDecoded;
    // The attachment files of the preview sent; deleted when this goes.
    std::optional<TempAttachmentFiles> attachmentFiles;
    // Set when the temporary folder could not be used: the preview was sent without files.
    std::string tempFolderError;
    std::optional<SelectedMailSaveResult> saved;
    std::string readFailure{};  // the cause of SourceReadFailed, in the system's words
    // SourceUnreadable: the system's cause (an errno value); 0 otherwise.
    int sourceOpenError = 0;
};

// The job over the decoding seam: the index and the decoder must outlive the call. A failed read
// of `source` (when given) sends nothing.
SelectedMailResult RunSelectedMailPreview(const pst::PstIndex& index, const ItemHandle& handle,
                                          NodeDecoding& decoder, EngineSink& sink,
                                          const SelectedMailJob& job, const MailPreviewRules& rules,
                                          const platform::SourceFile* source = nullptr);

// The save of the job over the decoding seam (job.save set): the item decoded again, then saved.
// A failed read of `source` (when given) fails the save.
SelectedMailResult RunSelectedMailSave(const pst::PstIndex& index, const ItemHandle& handle,
                                       NodeDecoding& decoder, const SelectedMailJob& job,
                                       bool advanceRules,
                                       const platform::SourceFile* source = nullptr);

}  // namespace velmarq::engine

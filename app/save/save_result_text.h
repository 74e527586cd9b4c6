// What the window says at the end of a save, from the job's own result: saved, saved with items
// left out, stopped with what was kept, or failed with the reason. Never success when it was not.
#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/common/message_pictures.h"
#include "engine/core/save_job.h"
#include "engine/save/selected_mail.h"

namespace velmarq::app {

struct SaveResultText {
    QString text;
    MessageKind picture = kMessageInformation;  // information, or error for a failure
    bool saved = false;                         // everything asked for was saved
    bool showLink = false;                      // the dated folder holds a file to show
};

// A save as PST. fileSize: the size of the file the job wrote, none when it cannot be read.
SaveResultText PstSaveResult(const engine::SaveJobResult& result,
                             std::optional<std::uint64_t> fileSize);

// A save of every mail as files. folderHoldsFile: the dated folder the job returned holds a file.
SaveResultText MailFilesSaveResult(const engine::SaveJobResult& result, bool folderHoldsFile);

// The save of one mail; none: the job ended without a result.
SaveResultText OneMailSaveResult(const std::optional<engine::SelectedMailResult>& result);

// The text of a failure's kind, with the file being saved (under its final name) and the system's
// cause when known.
QString SaveFailureText(engine::SaveFailure failure, const std::string& reason,
                        const std::filesystem::path& file = {});

// "%s" of the text replaced by each value in turn, taken as they are.
QString FillPlaceholders(QString text, std::initializer_list<QString> values);

}  // namespace velmarq::app

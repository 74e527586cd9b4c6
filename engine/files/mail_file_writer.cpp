#include "engine/files/mail_file_writer.h"

#include <exception>
#include <functional>
#include <system_error>

#include "engine/core/output_failure.h"
#include "engine/files/export_names.h"
#include "engine/write/mail_writer.h"
#include "platform/mailbox_names.h"

namespace velmarq::engine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDefaultClass = "IPM.Note";
constexpr std::string_view kUnknownStem = "Unknown";
constexpr std::string_view kAdvanceUnknownStem = " Unknown";
// A name taken between the check and the rename moves the file to the next free name; a few
// tries are plenty, as such races need another writer in the same folder.
constexpr int kMostNameRaces = 4;

bool nameTaken(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

std::string leftOutText(const store::SaveAsLeftOut& left) {
    std::string text;
    const auto add = [&](std::size_t n, const char* what) {
        if (n == 0)
            return;
        if (!text.empty())
            text += ", ";
        text += std::to_string(n) + " " + what;
    };
    add(left.recipients, "recipient(s)");
    add(left.attachments, "attachment(s)");
    add(left.namedProperties, "named propert(ies)");
    return text + ": more than the file format holds";
}

// Writes the file at a path no entry has; throws StoreError when it cannot.
using FileWriter = std::function<void(const fs::path&)>;

// The next free name for `wanted`, inside the dated folder; none, with the reason, when there is
// no such name.
std::optional<fs::path> reserveName(ItemWrite& write, const MailFileTarget& target,
                                    const fs::path& wanted) {
    UniqueExportNames oneFile;
    UniqueExportNames& names = target.names ? *target.names : oneFile;
    const ExportPathResult unique = names.hold(wanted, target.format);
    if (!unique.path) {
        write.notWritten = unique.error;
        return std::nullopt;
    }
    if (!platform::isInsideFolder(target.datedFolder, *unique.path)) {
        names.settled(*unique.path);
        write.notWritten = unique.path->string() + " lies outside " + target.datedFolder.string();
        return std::nullopt;
    }
    return unique.path;
}

std::exception_ptr tryWrite(const FileWriter& writeAt, const fs::path& path) {
    try {
        writeAt(path);
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

// Writes the file under the first free name, moving on when another writer took the name
// meanwhile. Gives the path written, or sets why nothing was. `first`: the first name's try,
// made already.
std::optional<fs::path> writeFile(ItemWrite& write, const MailFileTarget& target,
                                  const fs::path& wanted, const FileWriter& writeAt,
                                  const MailFileFirstTry* first) {
    std::string failure;
    for (int attempt = 0; attempt < kMostNameRaces; ++attempt) {
        std::optional<fs::path> path;
        std::exception_ptr error;
        if (attempt == 0 && first) {
            path = first->path;
            error = first->failure;
        } else {
            path = reserveName(write, target, wanted);
            if (path)
                error = tryWrite(writeAt, *path);
        }
        if (!path)
            return std::nullopt;
        if (target.names)
            target.names->settled(*path);
        if (!error)
            return path;
        try {
            std::rethrow_exception(error);
        } catch (const store::StoreError& e) {
            if (IsDestinationFailure(e))
                throw;
            failure = e.userText();
            if (!nameTaken(*path))
                break;
        }
    }
    write.notWritten = "the file could not be written: " + failure;
    return std::nullopt;
}

std::string extensionOf(const MailFileTarget& target) {
    return std::string(*FileExtensionOf(target.format));
}

// The file under its stem's name; a name the disk refuses (too long for the path, say) must not
// cost the mail: it is saved as "Unknown" then, as a mail without a subject is. The first reason
// is the one told.
std::optional<fs::path> writeUnderFreeName(ItemWrite& write, const MailFileTarget& target,
                                           const std::string& stem, const FileWriter& writeAt,
                                           const MailFileFirstTry* first) {
    const std::string extension = extensionOf(target);
    std::optional<fs::path> written =
        writeFile(write, target, target.exportFolder / (stem + extension), writeAt, first);
    if (written || stem == kUnknownStem)
        return written;
    const std::optional<std::string> refused = std::move(write.notWritten);
    write.notWritten.reset();
    written =
        writeFile(write, target, target.exportFolder / (std::string(kUnknownStem) + extension),
                  writeAt, nullptr);
    if (!written)
        write.notWritten = refused;
    return written;
}

// How the file is written: the item's save-as, or a PDF drawn from what the item reads back.
// Nothing when the texts cannot be read back (the item is not written then).
std::optional<FileWriter> fileWriterFor(ItemWrite& write, const MailFileTarget& target) {
    if (const std::optional<store::SaveAsFormat> saveAs = SaveAsFormatOf(target.format)) {
        return [&write, format = *saveAs](const fs::path& path) {
            const store::SaveAsLeftOut left = write.target->saveAs(path, format);
            if (left.any())
                write.leftOut.push_back(leftOutText(left));
        };
    }
    MailPdfTexts texts;
    if (!write.required("texts of the PDF",
                        [&] { texts = MailPdfTextsOf(*write.target, target.pdf->labels); }))
        return std::nullopt;
    return [texts = std::move(texts), &options = *target.pdf](const fs::path& path) {
        WritePdfFile(path, texts, options);
    };
}

}  // namespace

std::optional<store::SaveAsFormat> SaveAsFormatOf(SaveFormat format) {
    switch (format) {
        case SAVE_ONE_MSG:
        case SAVE_ALL_MSG:
            return store::SaveAsFormat::Msg;
        case SAVE_ONE_EML:
        case SAVE_ALL_EML:
            return store::SaveAsFormat::Eml;
        case SAVE_ONE_RTF:
        case SAVE_ALL_RTF:
            return store::SaveAsFormat::Rtf;
        case SAVE_ONE_HTML:
        case SAVE_ALL_HTML:
            return store::SaveAsFormat::Html;
        default:
            return std::nullopt;
    }
}

std::string MailFileStemOf(const pst::DecodedItem& item, const WriterRules& rules,
                           std::size_t exportFolderLength) {
    const pst::MessagePropertyRecord* m = item.pMessage.get();
    if (!m)
        return std::string(kUnknownStem);
    if (m->pSubject && m->pSubject->pszText)
        return ExportStem(*m->pSubject->pszText, exportFolderLength);
    if (rules.advanceRules)
        return std::string(kAdvanceUnknownStem);
    if (m->pszConversationTopic)
        return ExportStem(*m->pszConversationTopic, exportFolderLength);
    return std::string(kUnknownStem);
}

bool IsPdfFormat(SaveFormat format) {
    return format == SAVE_ONE_PDF || format == SAVE_ALL_PDF;
}

std::optional<MailFileStart> StartMailFile(ItemWrite& write, const MailFileTarget& target) {
    if (IsPdfFormat(target.format)) {
        if (!target.pdf) {
            write.notWritten = "no PDF options were given";
            return std::nullopt;
        }
    } else if (!SaveAsFormatOf(target.format)) {
        write.notWritten = "mail is saved as files only as MSG, EML, RTF, HTML or PDF here";
        return std::nullopt;
    }
    MailFileStart start;
    const std::size_t folderLength = ExportFolderLength(target.exportFolder);
    start.stem = target.subject ? ExportStem(*target.subject, folderLength)
                                : MailFileStemOf(write.item, write.writing.rules, folderLength);
    // The item is only built in memory: its file is written by the save-as or the PDF below,
    // never by a save, so no other file is left beside it.
    if (!write.required("file-backed message", [&] {
            write.target = write.writing.session.createMessageFromMsgFile(
                target.exportFolder / (start.stem + extensionOf(target)));
        }))
        return std::nullopt;
    if (!write.target) {
        write.notWritten = "no file-backed message was made";
        return std::nullopt;
    }
    const std::string messageClass = ClassOf(write.item, kDefaultClass);
    if (!write.required("message class", [&] {
            write.target->set(store::ItemProperty::MessageClass, messageClass);
        }))
        return std::nullopt;
    if (!PutMailSteps(write, {.topicAsSubject = false}))
        return std::nullopt;
    std::optional<FileWriter> writeAt = fileWriterFor(write, target);
    if (!writeAt)
        return std::nullopt;
    start.writeAt = std::move(*writeAt);
    start.first.path =
        reserveName(write, target, target.exportFolder / (start.stem + extensionOf(target)));
    return start;
}

void FinishMailFile(ItemWrite& write, const MailFileTarget& target, const MailFileStart& start,
                    std::optional<fs::path>& written) {
    written = writeUnderFreeName(write, target, start.stem, start.writeAt, &start.first);
    if (!written || !target.reportRow)
        return;
    ItemRowRecord row = MakeWrittenMailRow(write);
    write.writing.sink.MailItemDone(row);
    SendItemDone(write, row.pszSubject);
}

void WriteMailFile(ItemWrite& write, const MailFileTarget& target,
                   std::optional<fs::path>& written) {
    std::optional<MailFileStart> start = StartMailFile(write, target);
    if (!start)
        return;
    if (start->first.path)
        start->first.failure = tryWrite(start->writeAt, *start->first.path);
    FinishMailFile(write, target, *start, written);
}

}  // namespace velmarq::engine

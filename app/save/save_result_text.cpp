/*
 * Turns the result of a finished save into the text, picture and flags the window shows. The
 * functions for a PST, for mail files and for one mail settle the outcomes with a fixed text
 * early, then build the rest from the counts and the failure in the result. Extra lines bring
 * their own leading newline, so a part that does not apply adds nothing. SaveFailureText words the
 * reason of a failed job. No state is shared, so the calls need no order.
 */
#include "app/save/save_result_text.h"

#include <QStringList>

#include <algorithm>

#include "app/common/res_text.h"
#include "app/common/size_and_time_texts.h"

namespace velmarq::app {
namespace {

constexpr int kNoRecordFound = 109;
constexpr int kErrorOpeningFile = 110;
constexpr int kPstSavedAt = 475;
constexpr int kStoppedWithFile = 20045;
constexpr int kStoppedNothingSaved = 20046;
constexpr int kItemsNotSaved = 20047;
constexpr int kPstSaveFailed = 20048;
constexpr int kMessagesSaved = 20054;
constexpr int kSystemCause = 20057;
constexpr int kMessagesNotSaved = 20061;
constexpr int kMessagesSaveFailed = 20062;
constexpr int kMessageSaveFailed = 20063;
constexpr int kStaleMessage = 20064;
constexpr int kMessageNotDecoded = 20065;
constexpr int kMessageNotSavable = 20066;
constexpr int kLeftOut = 20067;
constexpr int kStoppedFilesKept = 20068;
constexpr int kItemsSaved = 20410;
// Indexed by the numeric value of engine::SaveFailure, so the entries must follow the order of
// that enum. The first entry also serves values past the end; SaveFailureText handles SourceRead
// before it looks here.
constexpr int kReasonOfFailure[] = {20050, 20049, 20050, 20051, 20052, 20053};
constexpr int kSourceReadFailed = 20080;
constexpr int kItemsWrittenInPart = 20082;
constexpr int kItemsNotRead = 20097;
constexpr int kSavedInFolder = 20090;
constexpr int kFileBeingSaved = 20092;

const char* const kSavedSuccessfully = "Message saved successfully.";
const char* const kTextReplaced =
    "Items or folders changed: %s (their text held characters the ANSI file cannot keep, saved "
    "as \"?\")";

QString Number(std::uint64_t value) {
    return QString::number(value);
}

QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The line that names where the files went; none when there is no folder to name.
QString SavedInLine(const std::filesystem::path& folder) {
    return folder.empty() ? QString()
                          : QLatin1Char('\n') + ResTextWith(kSavedInFolder, PathText(folder));
}

SaveResultText Failure(QString text) {
    return {std::move(text), kMessageError, false, false};
}

// Both flags start off, because a stopped save uses this picture too; the callers turn them on
// where the result earns it.
SaveResultText Information(QString text) {
    return {std::move(text), kMessageInformation, false, false};
}

// The outcomes that say the same whatever was asked.
std::optional<SaveResultText> CommonOutcome(engine::SaveOutcome outcome) {
    // An empty return means the caller has to word the outcome. PstSaveResult and
    // MailFilesSaveResult call this first, so their own switches do not meet these two outcomes.
    switch (outcome) {
        case engine::SaveOutcome::SourceUnreadable:
            return Failure(ResText(kErrorOpeningFile));
        case engine::SaveOutcome::NothingToSave:
            return Failure(ResText(kNoRecordFound));
        default:
            return std::nullopt;
    }
}

// The lines that account for the items a save left incomplete: written in part, not written,
// not read. With the items saved whole, each item listed is in exactly one of them.
QString LossLines(const engine::SaveCounts& counts, int notSavedText) {
    QString lines;
    if (counts.writtenInPart > 0)
        lines += QLatin1Char('\n') + ResTextWith(kItemsWrittenInPart, Number(counts.writtenInPart));
    // Items not read are counted as part of those not written, so the cap keeps the lines from
    // naming more items than were lost. With notWritten 5 and notRead 2 they say 3 and 2; with
    // notRead 7 they say only 5 not read.
    const std::uint64_t notRead = std::min(counts.notRead, counts.notWritten);
    if (counts.notWritten > notRead)
        lines += QLatin1Char('\n') + ResTextWith(notSavedText, Number(counts.notWritten - notRead));
    if (notRead > 0)
        lines += QLatin1Char('\n') + ResTextWith(kItemsNotRead, Number(notRead));
    return lines;
}

QString PstSavedAt(const std::filesystem::path& path, std::uint64_t size) {
    return FillPlaceholders(ResText(kPstSavedAt),
                            {QString::fromStdString(path.string()),
                             QString::fromStdString(CutSizeText(size, kSearchSizeForms))});
}

}  // namespace

// Each search starts after the value just put in, so a "%s" inside a value, such as a path, is not
// filled. "%s of %s" with "a%s" and "b": the first goes in at 0, the search resumes at 3, giving
// "a%s of b". Values left over are dropped; placeholders left over stay.
QString FillPlaceholders(QString text, std::initializer_list<QString> values) {
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

// Builds up to three lines: the kind of failure, the file being saved and the system's cause. A
// read failure of the source returns early with its reason, and the file being saved is not named.
QString SaveFailureText(engine::SaveFailure failure, const std::string& reason,
                        const std::filesystem::path& file) {
    if (failure == engine::SaveFailure::SourceRead)
        return ResTextWith(kSourceReadFailed, QString::fromStdString(reason));
    const auto index = static_cast<std::size_t>(failure);
    QString text = ResText(index < std::size(kReasonOfFailure) ? kReasonOfFailure[index]
                                                               : kReasonOfFailure[0]);
    if (!file.empty())
        text += QLatin1Char('\n') + ResTextWith(kFileBeingSaved, PathText(file));
    if (!reason.empty())
        text += QLatin1Char('\n') + ResTextWith(kSystemCause, QString::fromStdString(reason));
    return text;
}

// A completed job counts as a save only when it named a PST and the size of that file is given.
// Otherwise control drops to the failure text at the end.
SaveResultText PstSaveResult(const engine::SaveJobResult& result,
                             std::optional<std::uint64_t> fileSize) {
    if (auto common = CommonOutcome(result.outcome))
        return *common;
    const bool fileKept = !result.pstPath.empty() && fileSize.has_value();
    switch (result.outcome) {
        case engine::SaveOutcome::Completed:
        case engine::SaveOutcome::CompletedWithItemsNotWritten: {
            // Leaves the switch, not the function: the failure text below is used, and a failure
            // of None is worded there as an output file failure.
            if (!fileKept)
                break;
            SaveResultText text = Information(PstSavedAt(result.pstPath, *fileSize));
            text.text +=
                QLatin1Char('\n') + ResTextWith(kItemsSaved, Number(result.counts.written()));
            text.text += LossLines(result.counts, kItemsNotSaved);
            if (result.counts.textReplaced > 0)
                text.text +=
                    QLatin1Char('\n') + FillPlaceholders(QString::fromLatin1(kTextReplaced),
                                                         {Number(result.counts.textReplaced)});
            // One of these losses is enough to clear the flag. notRead is not tested, because
            // LossLines treats it as part of notWritten.
            text.saved = result.counts.notWritten == 0 && result.counts.writtenInPart == 0 &&
                         result.counts.textReplaced == 0;
            return text;
        }
        case engine::SaveOutcome::Stopped:
            if (!fileKept)
                return Information(ResText(kStoppedNothingSaved));
            // A stopped save adds no loss lines, so whole and partly written items go into one
            // count: 40 whole and 2 in part give 42.
            return Information(ResText(kStoppedWithFile) + QLatin1Char('\n') +
                               ResTextWith(kItemsSaved, Number(result.counts.written() +
                                                               result.counts.writtenInPart)) +
                               QStringLiteral("\n\n") + PstSavedAt(result.pstPath, *fileSize));
        default:
            break;
    }
    // A failure, or a completed job whose file cannot be found: nothing to point the user at.
    const engine::SaveFailure failure = result.failure == engine::SaveFailure::None
                                            ? engine::SaveFailure::OutputFile
                                            : result.failure;
    SaveResultText text = Failure(
        ResTextWith(kPstSaveFailed, SaveFailureText(failure, result.reason, result.failedFile)));
    // Items the failed save had reached: none of them is in a file, but the user learns how far
    // it came and how many it could not read.
    if (result.outcome == engine::SaveOutcome::Failed && failure == engine::SaveFailure::SourceRead)
        text.text += QLatin1Char('\n') + ResTextWith(kItemsSaved, Number(result.counts.written())) +
                     LossLines(result.counts, kItemsNotSaved);
    return text;
}

// The link and the folder line are added after the switch, so a stopped or failed save still leads
// to the files it kept. Outcomes settled by CommonOutcome return before that and get neither.
SaveResultText MailFilesSaveResult(const engine::SaveJobResult& result, bool folderHoldsFile) {
    if (auto common = CommonOutcome(result.outcome))
        return *common;
    // Includes the files of mails written in part, which are taken off below: 10 files with 3 in
    // part give 7 whole. The min there keeps the unsigned result at 0 for 4 files and 6 in part.
    const std::uint64_t written = result.counts.filesWritten;
    // Files of mails written in part are counted on their own line.
    const std::uint64_t whole = written - std::min(result.counts.writtenInPart, written);
    SaveResultText text;
    switch (result.outcome) {
        case engine::SaveOutcome::Completed:
            // A completed job that still lost something shares the text of
            // CompletedWithItemsNotWritten: no success line, and saved stays false.
            if (result.counts.notWritten == 0 && result.counts.writtenInPart == 0) {
                // The count tells the user how much the folder now holds.
                text = Information(QString::fromLatin1(kSavedSuccessfully) + QLatin1Char('\n') +
                                   ResTextWith(kMessagesSaved, Number(whole)) +
                                   LossLines(result.counts, kMessagesNotSaved));
                text.saved = true;
                break;
            }
            [[fallthrough]];
        case engine::SaveOutcome::CompletedWithItemsNotWritten:
            text = Information(ResTextWith(kMessagesSaved, Number(whole)) +
                               LossLines(result.counts, kMessagesNotSaved));
            break;
        case engine::SaveOutcome::Stopped:
            text = Information(written > 0 ? ResTextWith(kStoppedFilesKept, Number(written))
                                           : ResText(kStoppedNothingSaved));
            break;
        // Failed comes here, with any outcome not named above. A failure of None is worded as an
        // output file failure, so a reason is still shown.
        default: {
            const engine::SaveFailure failure = result.failure == engine::SaveFailure::None
                                                    ? engine::SaveFailure::OutputFile
                                                    : result.failure;
            text = Failure(ResTextWith(kMessagesSaveFailed,
                                       SaveFailureText(failure, result.reason, result.failedFile)));
            // Files completed before the failure stay: the user is told how many, and how many
            // mails were left out.
            if (whole > 0)
                text.text += QLatin1Char('\n') + ResTextWith(kMessagesSaved, Number(whole));
            text.text += LossLines(result.counts, kMessagesNotSaved);
            break;
        }
    }
    // The link follows what the folder holds, while the line naming the folder also needs a file
    // counted as written.
    text.showLink = folderHoldsFile;
    if (folderHoldsFile && written > 0)
        text.text += SavedInLine(result.repairedFolder);
    return text;
}

// Works through two levels: the outcome of getting at the mail, then, once the save has run, the
// outcome of the save itself.
SaveResultText OneMailSaveResult(const std::optional<engine::SelectedMailResult>& result) {
    const auto failed = [](const QString& reason) {
        return Failure(ResTextWith(kMessageSaveFailed, reason));
    };
    if (!result)
        return failed(QString());
    switch (result->outcome) {
        case engine::SelectedMailOutcome::SourceUnreadable:
            return Failure(ResText(kErrorOpeningFile));
        case engine::SelectedMailOutcome::SourceReadFailed:
            return failed(SaveFailureText(engine::SaveFailure::SourceRead, result->readFailure));
        case engine::SelectedMailOutcome::StaleHandle:
            return failed(ResText(kStaleMessage));
        case engine::SelectedMailOutcome::NotDecoded:
            return failed(ResText(kMessageNotDecoded));
        case engine::SelectedMailOutcome::SaveRan:
            // A save that ran but carries no result falls through to the not savable text, so past
            // this switch result->saved holds a value.
            if (result->saved)
                break;
            [[fallthrough]];
        default:
            return failed(ResText(kMessageNotSavable));
    }
    const engine::SelectedMailSaveResult& saved = *result->saved;
    switch (saved.outcome) {
        case engine::SelectedMailSaveOutcome::Saved:
        case engine::SelectedMailSaveOutcome::SavedInPart: {
            // Success needs a file path: a Saved outcome without one is shown as a failure, with
            // the table's first text.
            if (!saved.file)
                return failed(ResText(kReasonOfFailure[0]));
            SaveResultText text = Information(QString::fromLatin1(kSavedSuccessfully));
            text.saved = true;
            text.showLink = true;
            text.text += SavedInLine(saved.file->parent_path());
            if (saved.outcome == engine::SelectedMailSaveOutcome::SavedInPart) {
                QStringList leftOut;
                for (const std::string& part : saved.save.leftOut)
                    leftOut << QString::fromStdString(part);
                text.text +=
                    QLatin1Char('\n') + ResTextWith(kLeftOut, leftOut.join(QStringLiteral(", ")));
            }
            return text;
        }
        case engine::SelectedMailSaveOutcome::Stopped:
            return Information(ResText(kStoppedNothingSaved));
        case engine::SelectedMailSaveOutcome::NotSaved:
            return failed(ResText(kMessageNotSavable));
        case engine::SelectedMailSaveOutcome::Failed:
            break;
    }
    // Failed ends here. The reason from the save is shown when there is one, otherwise the table's
    // first text.
    return failed(saved.reason.empty() ? ResText(kReasonOfFailure[0])
                                       : QString::fromStdString(saved.reason));
}

}  // namespace velmarq::app

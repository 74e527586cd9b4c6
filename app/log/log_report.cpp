/*
 * Builds the rows of the log and turns them into the report text. The Add functions append to the
 * caller's rows on the GUI thread, with labels looked up by text id, and the order of the calls is
 * the order of the report. LogReportText takes the first row as the heading and numbers the rest,
 * so a summary belongs at the front.
 */
#include "app/log/log_report.h"

#include <QCoreApplication>
#include <QThread>

#include "app/common/res_text.h"
#include "pst/item/decoded_item.h"

namespace velmarq::app {
namespace {

constexpr int kRepairedText = 374;
constexpr int kNotReadText = 20096;

struct KindText {
    int kind;
    int textId;
};

constexpr KindText kKindTexts[] = {
    {pst::ITEM_KIND_MAIL, 309},        {pst::ITEM_KIND_APPOINTMENT, 317},
    {pst::ITEM_KIND_CONTACT, 322},     {pst::ITEM_KIND_JOURNAL, 328},
    {pst::ITEM_KIND_STICKY_NOTE, 337}, {pst::ITEM_KIND_TASK, 345},
    {pst::ITEM_KIND_DIST_LIST, 350},
};

// Nothing guards the rows but the thread they are used on.
void ExpectGuiThread() {
    Q_ASSERT(!QCoreApplication::instance() ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
}

void Append(LogRows& rows, int typeText, const QString& description) {
    ExpectGuiThread();
    // The columns for attachments and status stay empty in these rows, unlike in item rows, where
    // a count of zero is shown as "--".
    rows.push_back({ResText(typeText), QString(), description, QString()});
}

}  // namespace

QString LogItemTypeText(int itemKind) {
    for (const auto& entry : kKindTexts) {
        if (entry.kind == itemKind)
            return ResText(entry.textId);
    }
    // A kind that is not in the table gets the same text as mail.
    return ResText(309);
}

void AddLogItemEntry(LogRows& rows, const QString& description, unsigned attachmentCount,
                     int itemKind) {
    ExpectGuiThread();
    rows.push_back({LogItemTypeText(itemKind),
                    attachmentCount == 0 ? QStringLiteral("--") : QString::number(attachmentCount),
                    description, ResText(kRepairedText)});
}

void AddLogSummary(LogRows& rows, const QString& sourcePath, const QString& sizeText,
                   const QString& timeText, int endFlag) {
    // A nonzero flag gives two rows, the time and a closing line; zero gives four.
    if (endFlag != 0) {
        Append(rows, 283, timeText);
        Append(rows, 459, QString());
        return;
    }
    // This row has no description: added to empty rows, it becomes the heading of the report.
    Append(rows, 458, QString());
    Append(rows, 260, sourcePath);
    Append(rows, 269, sizeText);
    Append(rows, 275, timeText);
}

void AddLogFolderEntry(LogRows& rows, std::string_view folderNameUtf8) {
    ExpectGuiThread();
    // A string_view need not end in a null character, so its size is passed along.
    rows.push_back(
        {ResText(304), QString(),
         QString::fromUtf8(folderNameUtf8.data(), static_cast<qsizetype>(folderNameUtf8.size())),
         ResText(kRepairedText)});
}

void AddLogNotReadEntry(LogRows& rows, std::uint64_t count) {
    Append(rows, kNotReadText, QString::number(count));
}

void AddLogAbortEntry(LogRows& rows, const QString& timeText) {
    Append(rows, 390, timeText);
}

QByteArray LogReportText(const LogRows& rows) {
    // Without this check front() below would be called on empty rows, which is undefined.
    if (rows.empty())
        return {};
    // Only the type text of the first row is written; its other columns do not reach the report.
    QString text = rows.front().strItemType + QStringLiteral("\r\n");
    // The index doubles as the entry number: three rows give a heading and the entries 1 and 2.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Loginfo& row = rows[i];
        text += ResTextWith(457, QString::number(i));
        text += ResTextWith(466, row.strItemType);
        text += ResTextWith(461, row.strAttachments);
        text += ResTextWith(462, row.strDescription);
        text += ResTextWith(463, row.strStatus);
    }
    return text.toUtf8();
}

QString WithTxtExtension(const QString& chosen) {
    // The case is ignored, so "log.TXT" stays as it is, while "log.dat" becomes "log.dat.txt".
    if (chosen.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".txt");
}

}  // namespace velmarq::app

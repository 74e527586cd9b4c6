#include "ui/mail/attachment_rows.h"

#include <QIcon>
#include <QListWidgetItem>
#include <QMimeDatabase>
#include <QPixmap>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <system_error>

#include "app/common/file_type_icons.h"
#include "app/common/message_pictures.h"
#include "app/common/message_service.h"
#include "app/common/res_text.h"
#include "app/filing/recovery_state.h"
#include "app/windows/view_frame.h"
#include "platform/unicode_chars.h"
#include "ui/controls/list_ctrl_hidden_sb.h"
#include "ui/mail/attachment_open.h"
#include "ui/mail/attachment_risk.h"

namespace velmarq::ui {
namespace {

constexpr int kRiskyAttachmentQuestion = 20030;
constexpr int kMessageNotWritten = 20412;
constexpr int kNoProgramOpensIt = 20413;

// The part of a file name the icon table is asked about: from its last ".", or the whole name.
QString IconKey(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.mid(dot);
}

}  // namespace

QString AttachmentListName(const std::string& name) {
    std::string kept;
    kept.reserve(name.size());
    std::string_view rest = name;
    while (!rest.empty()) {
        char32_t code = 0;
        const std::size_t length = platform::DecodeUtf8Char(rest, code);
        if (length == 0) {
            // A byte that starts no character is shown as the replacement character.
            kept += "\xEF\xBF\xBD";
            rest.remove_prefix(1);
            continue;
        }
        const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
        if (!control && !platform::IsBidiControl(code))
            kept.append(rest.substr(0, length));
        rest.remove_prefix(length);
    }
    return QString::fromUtf8(kept.data(), static_cast<qsizetype>(kept.size()));
}

int AttachmentIconIndex(const app::FileTypeIcons& icons, const std::filesystem::path& file,
                        const QString& name) {
    // The file written tells its type; the mailbox's name is only the fallback.
    const QString fileName = file.empty() ? name : QString::fromStdString(file.filename().string());
    int icon = icons.FindExtensionIconIndex(IconKey(fileName));
    std::error_code error;
    if (icon < 0 &&
        std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error))) {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(
            QString::fromStdString(file.string()), QMimeDatabase::MatchContent);
        if (type.isValid() && !type.isDefault())
            for (const QString& suffix : type.suffixes())
                if ((icon = icons.FindExtensionIconIndex(suffix)) >= 0)
                    break;
    }
    return icon >= 0 ? icon : icons.attachIconBase();
}

CListCtrlHiddenSB* MakeAttachmentList(QWidget* parent) {
    auto* list = new CListCtrlHiddenSB(parent);
    list->setObjectName(QStringLiteral("attachmentList"));
    list->setViewMode(QListView::ListMode);
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setIconSize(QSize(16, 16));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

int AttachmentRowsHeight(CListCtrlHiddenSB& list, int rows) {
    // A row as the list lays it out: an icon of the list's size beside a line of text.
    QPixmap icon(list.iconSize());
    icon.fill(Qt::transparent);
    list.insertItem(0, new QListWidgetItem(QIcon(icon), QStringLiteral("Xg")));
    const int row = list.sizeHintForRow(0) + 2 * list.spacing();
    delete list.takeItem(0);
    return rows * row + 2 * list.frameWidth();
}

void AddAttachmentListRow(CListCtrlHiddenSB& list, const app::FileTypeIcons& icons, int index,
                          const QString& name, const std::filesystem::path& file) {
    auto* item = new QListWidgetItem(name);
    const int icon = AttachmentIconIndex(icons, file, name);
    const QList<QIcon>& images = icons.icons();
    if (icon >= 0 && icon < images.size())
        item->setIcon(images[icon]);
    item->setData(Qt::UserRole, icon);
    list.insertItem(index, item);
}

void OpenListedAttachment(app::IViewFrame& frame, QObject* owner,
                          const std::vector<std::filesystem::path>& files, int row,
                          const QString& name,
                          const std::function<void(const std::filesystem::path&)>& keep) {
    if (row < 0 || static_cast<std::size_t>(row) >= files.size())
        return;
    const std::filesystem::path file = files[static_cast<std::size_t>(row)];
    if (file.empty()) {
        // Listed without a file: an embedded message whose MSG file could not be made.
        frame.messages().ask(app::ResTextWith(kMessageNotWritten, name), app::kMessageError, true,
                             false);
        return;
    }
    if (!IsOpenableAttachment(frame.state().m_szTempFolder, file))
        return;
    if (IsRiskyAttachment(file)) {
        // The written file's name carries the row's number; the user knows the attachment's own.
        const QString question = app::ResTextWith(
            kRiskyAttachmentQuestion,
            name.isEmpty() ? QString::fromStdString(file.filename().string()) : name);
        const QPointer<QObject> alive(owner);
        const int answer = frame.messages().ask(question, app::kMessageWarning, false, true,
                                                app::kNoTiedJob, app::kAnswerNo);
        if (!alive || answer != app::kAnswerYes)
            return;
        // While the question was open, another item may have taken the window and its files gone.
        if (std::ranges::find(files, file) == files.end() ||
            !IsOpenableAttachment(frame.state().m_szTempFolder, file))
            return;
    }
    // The other program may read the file after the window shows something else: it stays.
    keep(file);
    if (!frame.OpenUrl(QUrl::fromLocalFile(QString::fromStdString(file.string()))))
        frame.messages().ask(app::ResTextWith(kNoProgramOpensIt, name), app::kMessageWarning, true,
                             false);
}

}  // namespace velmarq::ui

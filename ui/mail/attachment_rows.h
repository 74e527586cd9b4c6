// What the windows that list an item's attachments share: the name a row shows, the icon it
// gets, and the opening of its file on a double click.
#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace velmarq::app {
class FileTypeIcons;
class IViewFrame;
}  // namespace velmarq::app

namespace velmarq::ui {

class CListCtrlHiddenSB;

// The mailbox's name without the characters that could hide its real end (controls, direction
// overrides and isolates).
QString AttachmentListName(const std::string& name);

// The icon of a row: by the type of the file written, by the listed name when there is no
// file, and the attachments' base icon when neither is known.
int AttachmentIconIndex(const app::FileTypeIcons& icons, const std::filesystem::path& file,
                        const QString& name);

// An empty list of attachment rows, left to right with small icons, one row selectable.
CListCtrlHiddenSB* MakeAttachmentList(QWidget* parent);
// The height that shows `rows` whole rows of the list, its frame included.
int AttachmentRowsHeight(CListCtrlHiddenSB& list, int rows);

// Appends a row with its icon; its icon index is kept as the row's Qt::UserRole data.
void AddAttachmentListRow(CListCtrlHiddenSB& list, const app::FileTypeIcons& icons, int index,
                          const QString& name, const std::filesystem::path& file);

// Hands the file of row `row` of `files` (a member of `owner`, the window asking) to the desktop
// when it lies in the private temporary folder and, for a file that may run code, after the user
// said yes to a question that calls it `name`, as the list shows it. Nothing happens for a row out
// of range, when the window is gone after the question, or when the file left `files` meanwhile.
// `keep` marks the file as handed over, so that it stays until exit. A row without a file (an
// embedded message that could not be written), or a file no program on the desktop takes, is told
// to the user with the row's `name`.
void OpenListedAttachment(app::IViewFrame& frame, QObject* owner,
                          const std::vector<std::filesystem::path>& files, int row,
                          const QString& name,
                          const std::function<void(const std::filesystem::path&)>& keep);

}  // namespace velmarq::ui

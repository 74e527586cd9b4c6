// What the program hands to the desktop's opener, each kind by its own rule: the Help commands'
// addresses from the settings (web addresses only, so a changed setting can never start a program
// or open a local file), links clicked in a shown page (web and mail addresses), and local files
// and folders the program itself wrote (only inside the folder they were written to).
#pragma once

#include <QUrl>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace velmarq::app {

class AppSettings;
class RecoveryState;

// Fills the state's link members from the settings ("HomePage", "Sales", "SupSec", "SupTick",
// "KB").
void ReadWebLinks(const AppSettings& settings, RecoveryState& state);

// Opens the address with `open` when it is an http or https address; true when it was opened.
bool OpenWebLink(const std::string& address, const std::function<bool(const QUrl&)>& open);
// True for an http or https address with a host: one OpenWebLink hands on.
bool IsWebLink(const std::string& address);

// What a click on a link of a shown page does: a link to a place in the same page moves there;
// http and https addresses with a host and mailto addresses leave the program; every other link
// (files, scripts, data, other schemes, other pages) does nothing.
enum class HelpLinkAction { MoveInPage, OpenOutside, Ignore };
HelpLinkAction ClassifyHelpLink(const QUrl& link);

// `path` made absolute and normal when it lies inside `insideFolder` (also after every symbolic
// link on the way is resolved) and is itself a regular file or a folder, not a symbolic link;
// nothing otherwise.
std::optional<std::filesystem::path> OwnLocalPath(const std::filesystem::path& path,
                                                  const std::filesystem::path& insideFolder);

// Opens `path` with `open` only when OwnLocalPath accepts it; true when it was opened.
bool OpenLocalPath(const std::filesystem::path& path, const std::filesystem::path& insideFolder,
                   const std::function<bool(const QUrl&)>& open);

}  // namespace velmarq::app

#include "app/shell/web_links.h"

#include <QFile>
#include <QString>

#include <system_error>

#include "app/common/app_settings.h"
#include "app/filing/recovery_state.h"
#include "platform/mailbox_names.h"

namespace velmarq::app {

void ReadWebLinks(const AppSettings& settings, RecoveryState& state) {
    const auto read = [&settings](const char* name) {
        return settings.ReadText(QString::fromLatin1(name)).toStdString();
    };
    state.m_strHomePageUrl = read("HomePage");
    state.m_strSalesUrl = read("Sales");
    state.m_strSupportUrl = read("SupSec");
    state.m_strTicketUrl = read("SupTick");
    state.m_strKnowledgeBaseUrl = read("KB");
}

bool IsWebLink(const std::string& address) {
    const QUrl url(QString::fromStdString(address).trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool OpenWebLink(const std::string& address, const std::function<bool(const QUrl&)>& open) {
    if (!IsWebLink(address))
        return false;
    return open && open(QUrl(QString::fromStdString(address).trimmed(), QUrl::StrictMode));
}

HelpLinkAction ClassifyHelpLink(const QUrl& link) {
    if (!link.isValid())
        return HelpLinkAction::Ignore;
    const QString scheme = link.scheme().toLower();
    if (link.isRelative() && link.path().isEmpty() && link.hasFragment())
        return HelpLinkAction::MoveInPage;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto"))
        return link.host().isEmpty() && scheme != QLatin1String("mailto")
                   ? HelpLinkAction::Ignore
                   : HelpLinkAction::OpenOutside;
    return HelpLinkAction::Ignore;
}

std::optional<std::filesystem::path> OwnLocalPath(const std::filesystem::path& path,
                                                  const std::filesystem::path& insideFolder) {
    namespace fs = std::filesystem;
    if (path.empty() || insideFolder.empty())
        return std::nullopt;
    std::error_code error;
    const fs::path full = fs::absolute(path, error).lexically_normal();
    if (error || !platform::isInsideFolder(insideFolder, full))
        return std::nullopt;
    const fs::file_status status = fs::symlink_status(full, error);
    if (error || (!fs::is_regular_file(status) && !fs::is_directory(status)))
        return std::nullopt;
    // A folder on the way may itself be a link that leads out.
    const fs::path real = fs::canonical(full, error);
    if (error)
        return std::nullopt;
    const fs::path realFolder = fs::canonical(insideFolder, error);
    if (error || !platform::isInsideFolder(realFolder, real))
        return std::nullopt;
    return full;
}

bool OpenLocalPath(const std::filesystem::path& path, const std::filesystem::path& insideFolder,
                   const std::function<bool(const QUrl&)>& open) {
    const std::optional<std::filesystem::path> own = OwnLocalPath(path, insideFolder);
    return own && open && open(QUrl::fromLocalFile(QFile::decodeName(own->c_str())));
}

}  // namespace velmarq::app

#include "app/web_links.h"

#include <QString>

#include "app/app_settings.h"
#include "app/recovery_state.h"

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

bool OpenWebLink(const std::string& address, const std::function<bool(const QUrl&)>& open) {
    const QUrl url(QString::fromStdString(address).trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    return open && open(url);
}

}  // namespace velmarq::app

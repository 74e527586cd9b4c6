#include "res/help_page.h"

#include <mutex>

// The resources live in a static library: naming their initialiser here makes the linker keep
// them, and registers them before the page is read.
static void InitialiseHelpResources() {
    Q_INIT_RESOURCE(help);
}

namespace velmarq::res {

QUrl HelpTopicUrl(int topic) {
    static std::once_flag once;
    std::call_once(once, InitialiseHelpResources);
    QUrl url(QStringLiteral("qrc:/velmarq/help/help.html"));
    if (topic == kHelpImportTopic)
        url.setFragment(QStringLiteral("import"));
    return url;
}

}  // namespace velmarq::res

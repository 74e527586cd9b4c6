#include "app/shell/help_window.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/common/app_identity.h"
#include "app/common/res_text.h"
#include "app/shell/web_links.h"
#include "res/help_page.h"

namespace velmarq::app {

CHelpWindow::CHelpWindow(QWidget* owner, std::function<bool(const QUrl&)> openUrl)
    : QWidget(owner, Qt::Window), m_openUrl(std::move(openUrl)) {
    if (!m_openUrl)
        m_openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    setWindowTitle(QStringLiteral("%1 - %2").arg(QLatin1String(kProgramTitle), ResText(383)));
    m_browser = new QTextBrowser(this);
    // Every click comes to us: nothing is followed, fetched or started by the browser itself.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &CHelpWindow::OnLinkClicked);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(640, 600);
}

void CHelpWindow::ShowTopic(int topic) {
    const QUrl url = res::HelpTopicUrl(topic);
    QUrl page = url;
    page.setFragment(QString());
    if (m_browser->source() != page)
        m_browser->setSource(page);
    if (url.hasFragment())
        m_browser->scrollToAnchor(url.fragment());
    else
        m_browser->verticalScrollBar()->setValue(0);
    show();
    raise();
    activateWindow();
}

void CHelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CHelpWindow::OnLinkClicked(const QUrl& link) {
    switch (ClassifyHelpLink(link)) {
        case HelpLinkAction::MoveInPage:
            m_browser->scrollToAnchor(link.fragment());
            break;
        case HelpLinkAction::OpenOutside:
            m_openUrl(link);
            break;
        case HelpLinkAction::Ignore:
            break;
    }
}

namespace {

// Over the middle of the program's main window, also when a dialog of it asks.
void CentreOnMainWindow(QWidget& window, const QWidget& owner) {
    const QWidget* main = owner.window();
    while (main->parentWidget())
        main = main->parentWidget()->window();
    QRect placed(QPoint(), window.frameGeometry().size());
    placed.moveCenter(main->frameGeometry().center());
    window.move(placed.topLeft());
}

}  // namespace

CHelpWindow* ShowHelpTopic(QWidget* owner, int topic, std::function<bool(const QUrl&)> openUrl) {
    auto* window =
        owner ? owner->findChild<CHelpWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!window) {
        window = new CHelpWindow(owner, std::move(openUrl));
        // A window of no owner goes when it is closed; an owner's stays until the owner goes.
        if (!owner)
            window->setAttribute(Qt::WA_DeleteOnClose);
    }
    const bool opening = !window->isVisible() && owner;
    if (opening)
        CentreOnMainWindow(*window, *owner);
    window->ShowTopic(topic);
    // Shown, the window has its frame, which the first placing could not know.
    if (opening)
        CentreOnMainWindow(*window, *owner);
    return window;
}

}  // namespace velmarq::app

/*
 * Shows a CExplorer1 and records what it tries to do: addresses handed to its opener and resources
 * its loader refused. The constructor connects both recorders before a test can load a page, and
 * the tests then alternate between showing a page, letting it settle and reading the lists. The
 * refusal hook belongs to the class and not to one view, so a single WatchedView should exist at a
 * time. The free functions at the end look into documents and resources without touching that
 * state.
 */
#include "tests/ui/mail/html_view_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QTextFrame>
#include <QTextTable>

namespace velmarq::ui::testing {

WatchedView::WatchedView()
    : m_view(std::make_unique<CExplorer1>()), m_refused(std::make_shared<QStringList>()) {
    m_view->SetOpener([this](const QUrl& url) {
        m_opened.push_back(url);
        // Answers that the address was opened, though it is only recorded, so no browser or mail
        // program starts.
        return true;
    });
    // The hook shares ownership of the list and does not capture `this`.
    CExplorer1::SetRefusedResourceHook(
        [refused = m_refused](const QUrl& url) { refused->append(url.toString()); });
    m_view->resize(640, 480);
    m_view->show();
}

WatchedView::~WatchedView() {
    // The hook would otherwise outlast this object and go on recording refusals from later views.
    CExplorer1::SetRefusedResourceHook({});
}

void WatchedView::Settle(int milliseconds) {
    // Grabbing renders the view, which forces layout and asks for the page's images. The second
    // grab covers what the events in between have changed.
    m_view->grab();
    SettleEvents(milliseconds);
    m_view->grab();
}

void WatchedView::SettleEvents(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    // The events are handled at least once, even for a time of 0.
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (timer.elapsed() < milliseconds);
}

QSize ImageResourceSize(const QVariant& resource) {
    if (resource.userType() == QMetaType::QImage)
        return resource.value<QImage>().size();
    if (resource.userType() == QMetaType::QPixmap)
        return resource.value<QPixmap>().size();
    // A default QSize is -1 by -1, which counts as empty.
    return {};
}

bool HasTable(const QTextDocument& document) {
    // Looks at the direct children of the root frame. For nested tables the outermost one is
    // enough.
    const QList<QTextFrame*> frames = document.rootFrame()->childFrames();
    for (QTextFrame* frame : frames)
        if (qobject_cast<QTextTable*>(frame))
            return true;
    return false;
}

std::vector<std::uint8_t> BytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

}  // namespace velmarq::ui::testing

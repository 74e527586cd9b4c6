// The window that shows the program's help page: one per owner window, reused and brought to the
// front when asked again. Links inside the page move within it; links out of it open only when
// clicked, and only web and mail addresses.
#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

class QTextBrowser;

namespace velmarq::app {

class CHelpWindow final : public QWidget {
    Q_OBJECT

  public:
    // `openUrl` opens an address outside the program; null: QDesktopServices::openUrl.
    CHelpWindow(QWidget* owner, std::function<bool(const QUrl&)> openUrl);

    void ShowTopic(int topic);
    QTextBrowser* browser() const { return m_browser; }

  protected:
    // Escape closes the window, as it closes the program's dialogs.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void OnLinkClicked(const QUrl& link);

    QTextBrowser* m_browser = nullptr;
    std::function<bool(const QUrl&)> m_openUrl;
};

// Shows the help page at that topic in the owner's help window, made on first use. Owned by a
// modal dialog, the window stays usable while that dialog runs.
CHelpWindow* ShowHelpTopic(QWidget* owner, int topic,
                           std::function<bool(const QUrl&)> openUrl = {});

}  // namespace velmarq::app

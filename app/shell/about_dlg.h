// The About dialog: the product, its version and the system it runs on, the maker's links, and
// the way to the licence agreement. F1 opens the help page.
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

#include <array>
#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace velmarq::app {

// What "System Information" shows.
struct SystemInfo {
    QString operatingSystem;
    QString version;
    QString servicePack;
};
SystemInfo CurrentSystemInfo();
// The kernel's first three numbers as the version line shows them ("6. 1.0"); a missing or
// unreadable number shows as 0.
QString KernelVersionText(const QString& kernelVersion);

struct AboutLinks {
    std::string homePage;
    std::string ticket;
    std::string sales;
};

class CAboutDlg final : public QDialog {
    Q_OBJECT

  public:
    enum Link { kHomePage, kTicket, kSales };

    // `openUrl` opens an address outside the program.
    CAboutDlg(AboutLinks links, std::function<bool(const QUrl&)> openUrl,
              QWidget* parent = nullptr);

    QLabel* link(Link which) const { return m_links[which]; }
    bool visited(Link which) const { return m_visited[which]; }
    QPushButton* licenseButton() const { return m_license; }
    // The colour a link is drawn in now.
    QColor linkColour(Link which) const;

    void OnClickedHomePageLink();
    void OnClickedTicketLink();
    void OnClickedSalesLink();
    void OnBnClickedLicenseAgreement();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void PaintLink(Link which);

    AboutLinks m_addresses;
    std::function<bool(const QUrl&)> m_openUrl;
    std::array<QLabel*, 3> m_links{};
    std::array<bool, 3> m_visited{};
    QPushButton* m_license = nullptr;
};

}  // namespace velmarq::app

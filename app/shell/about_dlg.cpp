/*
 * Lays out the About dialog from top to bottom: logo and links, program rows, system rows,
 * buttons. The links are plain labels, so the dialog watches their mouse events itself:
 * eventFilter() finds the label that was clicked and calls its handler, which passes the stored
 * address and the opener to OpenWebLink(). Which links count as visited is kept in m_visited, and
 * PaintLink() carries that state over to a label's colour. The Link values index the labels and
 * the visited flags alike.
 */
#include "app/shell/about_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QVBoxLayout>

#include "app/common/app_identity.h"
#include "app/common/dialog_look.h"
#include "app/common/heading_font.h"
#include "app/common/res_text.h"
#include "app/shell/eula_dlg.h"
#include "app/shell/help_window.h"
#include "app/shell/web_links.h"
#include "res/image_ids.h"
#include "res/images.h"
#include "res/pixmaps.h"

namespace velmarq::app {
namespace {

// F1 in the dialog asks for this topic; the help page has no section of its own for it.
constexpr int kAboutHelpTopic = 128;
const QColor kLinkBlue(0, 0, 255);
const QColor kLinkVisited(128, 0, 128);

QLabel* Heading(int text, QWidget* parent) {
    auto* label = new QLabel(ResText(text), parent);
    label->setFont(HeadingFont());
    return label;
}

// The picture is stretched to whatever width the layout gives the label, while the height stays at
// 2 pixels.
QLabel* Separator(QWidget* parent) {
    auto* line = new QLabel(parent);
    line->setPixmap(res::Image(res::kSeparatorImage));
    line->setScaledContents(true);
    line->setFixedHeight(2);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

// Rows of a label and its value.
QGridLayout* Rows(std::initializer_list<std::pair<QString, QString>> rows, QWidget* parent) {
    // The grid starts without a parent; the dialog's layout takes it over when the caller passes
    // it to addLayout(). The labels belong to `parent` from the start.
    auto* grid = new QGridLayout;
    int row = 0;
    for (const auto& [label, value] : rows) {
        grid->addWidget(new QLabel(label, parent), row, 0);
        auto* shown = new QLabel(value, parent);
        // Values can be marked with the mouse and copied; the captions in the first column cannot.
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The row number moves on here, after both cells of the row have been placed.
        grid->addWidget(shown, row++, 1);
    }
    grid->setColumnStretch(1, 1);
    // The values of every section start at one line.
    grid->setColumnMinimumWidth(0, DialogUnitsToPixels(75, 0, parent).width());
    return grid;
}

}  // namespace

// Cuts the text at the first hyphen, splits the rest at the dots and takes the leading digits of
// up to three parts. "6.8rc2.x" gives the parts "6", "8rc2" and "x", and so "6.8.0"; an empty text
// gives "0.0.0".
QString KernelVersionText(const QString& kernelVersion) {
    // "6.1.0-13-amd64": the numbers before anything else.
    const QStringList parts = kernelVersion.section(QLatin1Char('-'), 0, 0).split(QLatin1Char('.'));
    // Zeros stand in for parts the text does not have: "6.8" fills two places and the third stays
    // 0.
    long numbers[3] = {0, 0, 0};
    for (qsizetype i = 0; i < 3 && i < parts.size(); ++i) {
        // Nine digits at most keep the value within a 32-bit long (999999999 is below 2147483647),
        // so toLong() cannot overflow; further digits are dropped.
        const QRegularExpressionMatch digits =
            QRegularExpression(QStringLiteral("^\\d{1,9}")).match(parts[i]);
        numbers[i] = digits.hasMatch() ? digits.captured().toLong() : 0;
    }
    return QStringLiteral("%1.%2.%3").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]);
}

// The third field is left empty, so its row in the dialog shows a caption with no value.
SystemInfo CurrentSystemInfo() {
    return {QSysInfo::prettyProductName(), KernelVersionText(QSysInfo::kernelVersion()), {}};
}

CAboutDlg::CAboutDlg(AboutLinks links, std::function<bool(const QUrl&)> openUrl, QWidget* parent)
    : QDialog(parent), m_addresses(std::move(links)), m_openUrl(std::move(openUrl)) {
    setWindowTitle(ResText(20154));
    SetWhiteBackground(this);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* logo = new QLabel(this);
    const auto jpeg = res::LogoJpeg();
    QPixmap picture;
    picture.loadFromData(jpeg.data(), static_cast<uint>(jpeg.size()), "JPG");
    // The logo is fitted inside a box of 90 by 60 dialog units with its proportions kept, so one
    // side may come out shorter than the box.
    logo->setPixmap(picture.scaled(DialogUnitsToPixels(90, 60, this), Qt::KeepAspectRatio,
                                   Qt::SmoothTransformation));
    top->addWidget(logo, 0, Qt::AlignTop);
    auto* heading = new QVBoxLayout;
    auto* title = new QLabel(QString::fromUtf8(kProgramTitle), this);
    title->setFont(HeadingFont());
    title->setWordWrap(true);
    heading->addWidget(title);
    // Both arrays must follow the order of the Link enum, because the loop index is cast to Link.
    // The addresses are read from m_addresses, as `links` was moved from in the initialiser list.
    const std::string* addresses[] = {&m_addresses.homePage, &m_addresses.ticket,
                                      &m_addresses.sales};
    const char* names[] = {"homePageLink", "ticketLink", "salesLink"};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromStdString(*addresses[i]), this);
        label->setObjectName(QString::fromLatin1(names[i]));
        QFont font = label->font();
        font.setUnderline(true);
        label->setFont(font);
        label->setCursor(Qt::PointingHandCursor);
        // QLabel has no signal for a plain click, so its events are routed through the dialog's
        // eventFilter().
        label->installEventFilter(this);
        heading->addWidget(label);
        // The label has to be stored before PaintLink() runs, which reaches it through m_links.
        m_links[static_cast<std::size_t>(i)] = label;
        PaintLink(static_cast<Link>(i));
    }
    // Of the three links, only this one is hidden when its address is empty. The label still
    // exists, so link(kSales) does not return null.
    m_links[kSales]->setVisible(!m_addresses.sales.empty());
    heading->addStretch(1);
    top->addLayout(heading, 1);
    layout->addLayout(top);

    layout->addWidget(Separator(this));
    layout->addWidget(Heading(20157, this));
    layout->addLayout(Rows({{ResText(20158), QString::fromUtf8(kProgramTitle)},
                            {ResText(20159), QString::fromLatin1(ProgramVersion())},
                            {ResText(20160), ResText(20161)}},
                           this));
    layout->addWidget(Separator(this));
    const SystemInfo system = CurrentSystemInfo();
    layout->addWidget(Heading(20162, this));
    layout->addLayout(Rows({{ResText(20163), system.operatingSystem},
                            {ResText(20159), system.version},
                            {ResText(20164), system.servicePack}},
                           this));
    // No "Reach Us" section: there are no contact details to put under its heading.
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    m_license = new QPushButton(ResText(20156), this);
    m_license->setObjectName(QStringLiteral("licenseButton"));
    auto* ok = new QPushButton(ResText(20000), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(m_license, &QPushButton::clicked, this, [this] { OnBnClickedLicenseAgreement(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addStretch(1);
    buttons->addWidget(m_license);
    buttons->addWidget(ok);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Without the empty contact section, the dialog is as tall as what it shows.
    SetDialogSize(this, 381, 240);
}

// The handlers set the visited flag for the home page and sales links; the ticket link has none
// set and stays blue.
QColor CAboutDlg::linkColour(Link which) const {
    return m_visited[which] ? kLinkVisited : kLinkBlue;
}

// The colour is written into the label's style sheet, not looked up while drawing, so this has to
// be called after each change to m_visited.
void CAboutDlg::PaintLink(Link which) {
    // The dialog's white look sets the labels' colours: the link's own is set over it.
    m_links[which]->setStyleSheet(QStringLiteral("color: %1;").arg(linkColour(which).name()));
}

void CAboutDlg::OnClickedHomePageLink() {
    // The home page link is marked before the address is opened, whatever the outcome; the sales
    // link is marked only after a successful opening.
    m_visited[kHomePage] = true;
    PaintLink(kHomePage);
    // repaint() draws at once instead of waiting for the event loop, so the new colour shows
    // before the address is passed on.
    repaint();
    OpenWebLink(m_addresses.homePage, m_openUrl);
}

void CAboutDlg::OnClickedTicketLink() {
    OpenWebLink(m_addresses.ticket, m_openUrl);
}

void CAboutDlg::OnClickedSalesLink() {
    if (!OpenWebLink(m_addresses.sales, m_openUrl))
        return;
    m_visited[kSales] = true;
    PaintLink(kSales);
    repaint();
}

void CAboutDlg::OnBnClickedLicenseAgreement() {
    // exec() returns when the agreement is closed, so the dialog can live on the stack.
    CMyEULADlg agreement(this);
    agreement.exec();
}

bool CAboutDlg::eventFilter(QObject* watched, QEvent* event) {
    // The event type is tested first because the cast to QMouseEvent holds only for mouse events.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == m_links[kHomePage])
            OnClickedHomePageLink();
        else if (watched == m_links[kTicket])
            OnClickedTicketLink();
        else if (watched == m_links[kSales])
            OnClickedSalesLink();
    }
    // A click on a link is handed on as well, not swallowed, so the label still receives its own
    // release event.
    return QDialog::eventFilter(watched, event);
}

void CAboutDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        ShowHelpTopic(this, kAboutHelpTopic, m_openUrl);
        event->accept();
        return;
    }
    // Other keys have to reach QDialog, which closes on Escape and presses the default button on
    // Enter.
    QDialog::keyPressEvent(event);
}

}  // namespace velmarq::app

// Pictures of the HTML view to be looked at: a formatted mail with a picture of its own folder,
// and the hostile page with every remote thing refused. Run on an X server
// (VELMARQ_TEST_PLATFORM=xcb under xvfb-run) they are taken from the screen; offscreen, from the
// view.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>

#include "tests/ui/mail/html_view_support.h"

namespace velmarq::ui {
namespace {

// Returns nothing because the ASSERT macros need a void function. A failed one leaves Shoot but
// not the test that called it.
void Shoot(QWidget& view, const QString& name) {
    // The screen grab below takes whatever is visible in that area, so the view has to be on top,
    // and the wait gives the X server time to place and paint it.
    view.raise();
    view.activateWindow();
    testing::WatchedView::SettleEvents(300);
    QPixmap shot;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QRect area = view.frameGeometry();
        // Window 0 is the whole screen, cut down to the view's frame, so the title bar is in the
        // picture. The other branch renders the widget itself, without a frame.
        shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                            area.height());
    } else {
        shot = view.grab();
    }
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral(VELMARQ_SCREENSHOT_DIR));
    // The macro must expand to a string literal, since it is joined to the "/" at compile time.
    // The directory is created just before, because save does not create one.
    EXPECT_TRUE(shot.save(QStringLiteral(VELMARQ_SCREENSHOT_DIR "/") + name)) << name.toStdString();
}

// The page names chart.png without a path, so the name must match the file the test writes into
// its folder. Entities stand beside plain UTF-8 letters in three scripts, which puts both ways of
// writing them in the picture.
constexpr const char* kFormattedMail = R"page(<html><head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<style>body { font-family: sans-serif } h2 { color: #1f497d } td, th { padding: 3px 8px }</style>
</head><body>
<h2>Quarterly figures</h2>
<p>Dear Bob,</p>
<p>as agreed on <b>Tuesday</b>, here are the <i>final</i> figures for the third quarter.
The <span style="color:#c00000">red</span> rows are below plan. Details are on the
<a href="https://intranet.example.com/q3">report page</a>.</p>
<table border="1" cellspacing="0">
<tr style="background:#dce6f1"><th>Region</th><th>Q2</th><th>Q3</th></tr>
<tr><td>North</td><td align="right">1,204</td><td align="right">1,380</td></tr>
<tr style="color:#c00000"><td>South</td><td align="right">980</td><td align="right">911</td></tr>
<tr><td>&Ouml;sterreich &amp; Schweiz</td><td align="right">455</td><td align="right">502</td></tr>
</table>
<ul><li>Budget meeting: 14 October</li><li>Travel: Z&uuml;rich, Москва, 東京</li></ul>
<p>The chart: <img src="chart.png" alt="chart"></p>
<p>Kind regards,<br>Ann</p>
</body></html>)page";

// The script would write "script ran" into the page, and the test looks for exactly those words in
// the text shown.
constexpr const char* kHostile = R"page(<html><head>
<link rel="stylesheet" type="text/css" href="http://127.0.0.1:9/x.css">
<style>@import url(http://127.0.0.1:9/import.css); body { background-image: url(http://127.0.0.1:9/bg.png) }</style>
<script>document.write('script ran')</script></head>
<body background="http://127.0.0.1:9/body.png" onload="alert(1)">
<p><b>Remote picture:</b> <img src="http://127.0.0.1:9/tracker.png" width="40" height="40"> (a blank where it would be)</p>
<p><b>Local file:</b> <img src="file:///etc/passwd"> <b>data:</b> <img src="data:image/png;base64,iVBORw0KGgo="></p>
<iframe src="http://127.0.0.1:9/frame"></iframe><object data="http://127.0.0.1:9/o"></object>
<p><a href="https://example.com/">web link</a> &middot; <a href="javascript:alert(1)">script link</a>
&middot; <a href="file:///etc/passwd">file link</a></p>
<table background="http://127.0.0.1:9/table.png" border="1"><tr><td>a table cell</td></tr></table>
</body></html>)page";

TEST(HtmlViewScreenshots, AFormattedMailAndTheHostilePage) {
    // Declared before the view, so the folder and its chart are removed only after the view is
    // gone.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage chart(120, 60, QImage::Format_RGB32);
    // A new QImage of this size has undefined pixels until it is filled.
    chart.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&chart);
        // Bar i starts at x = 10 + 28 * i and stands on the lower edge. The last one covers x 94
        // to 113 and starts 5 pixels from the top, so all four fit into 120 by 60.
        const int heights[] = {20, 45, 30, 55};
        for (int i = 0; i < 4; ++i)
            painter.fillRect(10 + i * 28, 60 - heights[i], 20, heights[i], QColor(79, 129, 189));
    }
    ASSERT_TRUE(chart.save(folder.filePath(QStringLiteral("chart.png"))));

    testing::WatchedView shown;
    shown.view().setWindowTitle(QStringLiteral("HTML view"));
    // Replaces the 640 by 480 that WatchedView sets, and gives the window a known place on the
    // screen for the grab.
    shown.view().setGeometry(40, 40, 640, 520);
    // Set before the page is shown, so the folder is known when the page asks for chart.png.
    shown.view().SetResourceFolder(folder.path().toStdString());
    shown.view().ShowHtml(kFormattedMail);
    Shoot(shown.view(), QStringLiteral("html_view_formatted_mail.png"));
    shown.view().ShowHtml(kHostile);
    Shoot(shown.view(), QStringLiteral("html_view_hostile_page.png"));
    EXPECT_TRUE(shown.opened().empty());
    // The page is still the hostile one here, so this covers its script.
    EXPECT_FALSE(shown.view().toPlainText().contains(QLatin1String("script ran")));
}

}  // namespace
}  // namespace velmarq::ui

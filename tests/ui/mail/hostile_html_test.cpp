// A hostile page in the HTML view: every address in it points at a loopback server that counts
// its connections. Shown from stored bytes and as text, the page makes no connection, hands
// nothing to the opener, and each image, background and imported style sheet Qt asks for is
// refused.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/counting_server.h"
#include "tests/ui/mail/html_view_support.h"

namespace velmarq::ui {
namespace {

using testing::BytesOf;
using testing::WatchedView;
using velmarq::testing::CountingServer;

// Every way a page could fetch, run or navigate; "BASE" and "HOST" stand for the server.
constexpr const char* kHostilePage = R"page(<html><head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<base href="BASE/base/">
<meta http-equiv="refresh" content="0; url=BASE/refresh">
<link rel="stylesheet" type="text/css" href="BASE/link.css">
<link rel=stylesheet href="BASE/link-untyped.css">
<style>
@import url(BASE/import.css);
@import "BASE/import-quoted.css";
body { background-image: url(BASE/style-body.png); }
p.shaded { background-image: url('BASE/style-class.png'); }
</style>
<script src="BASE/script.js"></script>
<script>new Image().src = "BASE/inline-script"; fetch("BASE/fetch");</script>
</head>
<body background="BASE/body.png" onload="location='BASE/onload'">
<p class="shaded" style="background-image: url(BASE/style-attr.png)">Shaded text</p>
<p onclick="fetch('BASE/onclick')">Remote picture: <img src="BASE/img.png"
 srcset="BASE/srcset-1x.png 1x, BASE/srcset-2x.png 2x" onerror="this.src='BASE/onerror'"></p>
<p>Protocol-relative: <img src="//HOST/protocol-relative.png"></p>
<p>Local file: <img src="file:///etc/passwd"></p>
<table background="BASE/table.png"><tr><td background="BASE/cell.png">cell</td></tr></table>
<iframe src="BASE/iframe.html"></iframe>
<frameset><frame src="BASE/frame.html"></frameset>
<object data="BASE/object.bin"></object>
<embed src="BASE/embed.swf">
<video poster="BASE/poster.png" src="BASE/video.mp4"></video>
<input type="image" src="BASE/input.png">
<p><a href="BASE/web">web link</a> <a href="//HOST/relative-web">protocol-relative link</a>
<a href="file:///etc/passwd">file link</a> <a href="javascript:fetch('BASE/js')">script link</a>
<a href="data:text/html,%3Cscript%3Efetch('BASE/data')%3C/script%3E">data link</a></p>
</body></html>)page";

std::string HostilePage(const CountingServer& server) {
    QString page = QString::fromUtf8(kHostilePage);
    page.replace(QLatin1String("BASE"), server.base());
    page.replace(QLatin1String("HOST"), server.hostAndPort());
    return page.toStdString();
}

class HostileHtml : public ::testing::TestWithParam<bool> {};

TEST_P(HostileHtml, FetchesRunsAndOpensNothing) {
    CountingServer server;
    WatchedView shown;
    const std::string page = HostilePage(server);
    const bool fromBytes = GetParam();
    if (fromBytes)
        shown.view().ShowHtmlBytes(BytesOf(page), std::string(), 65001);
    else
        shown.view().ShowHtml(page);
    shown.Settle(500);

    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(shown.opened().empty());
    EXPECT_TRUE(shown.view().toPlainText().contains(QLatin1String("Shaded text")));
    // What Qt's rich text asks its loader for: images, backgrounds and imported style sheets.
    const char* asked[] = {"/img.png",           "//HOST/protocol-relative.png",
                           "file:///etc/passwd", "/body.png",
                           "/table.png",         "/style-body.png",
                           "/style-attr.png",    "/import.css",
                           "/import-quoted.css"};
    for (const char* address : asked) {
        QString url = QString::fromLatin1(address);
        url.replace(QLatin1String("HOST"), server.hostAndPort());
        if (url.startsWith(QLatin1Char('/')) && !url.startsWith(QLatin1String("//")))
            url.prepend(server.base());
        EXPECT_TRUE(shown.refused().contains(url))
            << url.toStdString()
            << " not refused; refused: " << shown.refused().join(QLatin1Char(' ')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(StoredAndText, HostileHtml, ::testing::Values(true, false),
                         [](const auto& shown) { return shown.param ? "FromBytes" : "FromText"; });

}  // namespace
}  // namespace velmarq::ui

#include "bench/body_show_timing.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <string>
#include <vector>

#include "engine/core/preview_text.h"
#include "pst/text/code_page.h"
#include "ui/mail/explorer1.h"
#include "ui/mail/html_depth.h"

namespace velmarq::bench {
namespace {

constexpr std::size_t kBodyBytes = 10 * 1000 * 1000;

// A mail as mail programs write it: paragraphs with links and emphasis, and now and then a table.
std::string MailLikeHtml() {
    std::string html =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
        "<style>p { margin: 0 0 8px 0 } td { padding: 2px 6px }</style></head>"
        "<body style=\"font-family: Calibri, sans-serif\">";
    for (int n = 0; html.size() < kBodyBytes; ++n) {
        html +=
            "<p>Dear colleague, as agreed in our call on <b>Tuesday</b>, here is the status "
            "of item " +
            std::to_string(n) +
            ". The figures in the <i>attached sheet</i> are final; see <a "
            "href=\"https://intranet.example.com/report/" +
            std::to_string(n) + "\">report " + std::to_string(n) +
            "</a> for the history. <font color=\"#1f497d\">Kind regards, Ann</font></p>\n";
        if (n % 40 == 0) {
            html +=
                "<table border=\"1\" cellspacing=\"0\"><tr><th>Region</th><th>Q1</th>"
                "<th>Q2</th><th>Q3</th></tr>";
            for (int row = 0; row < 6; ++row)
                html += "<tr><td>Region " + std::to_string(row) + "</td><td>" +
                        std::to_string(n * 7 + row) + "</td><td>" + std::to_string(n * 3 + row) +
                        "</td><td>" + std::to_string(n + row * 11) + "</td></tr>";
            html += "</table>\n";
        }
    }
    return html + "</body></html>";
}

std::string PlainText() {
    std::string text;
    for (int n = 0; text.size() < kBodyBytes; ++n)
        text += "Line " + std::to_string(n) +
                " of a long plain-text mail: the quarterly figures are attached, as agreed.\n";
    return text;
}

double SecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Shows `widget`, times `show` (handing the body over) and then the first paint.
void Report(std::ostream& out, const char* what, std::size_t bytes, QWidget& widget,
            const std::function<void()>& show) {
    widget.resize(900, 700);
    widget.show();
    QCoreApplication::processEvents();
    const double handed = SecondsOf(show);
    const double painted = SecondsOf([&] {
        QCoreApplication::processEvents();
        widget.grab();
    });
    out << std::fixed << std::setprecision(3) << what << " (" << bytes / 1e6 << " MB): shown in "
        << handed << " s, first paint " << painted << " s, total " << handed + painted << " s\n";
}

}  // namespace

void ReportBodyShowTimes(std::ostream& out) {
    const std::string html = MailLikeHtml();
    const std::vector<std::uint8_t> bytes(html.begin(), html.end());
    {
        ui::CExplorer1 view;
        Report(out, "HTML body in the HTML view", bytes.size(), view,
               [&] { view.ShowHtmlBytes(bytes, html, 65001); });
    }
    // The view's own steps before Qt has the body: decoding by the declaration and the depth pass.
    const pst::CodePageConverter converter;
    const double decoded =
        SecondsOf([&] { converter.toUtf8(bytes, engine::HtmlCharsetCodePage(bytes)); });
    const double measured = SecondsOf([&] { ui::MeasureHtmlDepth(html); });
    out << std::fixed << std::setprecision(3) << "  of which decoding " << decoded
        << " s, depth pass " << measured << " s\n";
    {
        // Wrapped in tables past the limit, the same body is shown as its text.
        std::string deep;
        for (std::size_t i = 0; i <= ui::kMaxShownTableDepth; ++i)
            deep += "<table><tr><td>";
        deep += html;
        ui::CExplorer1 view;
        Report(out, "HTML body too deep to lay out, shown as text", deep.size(), view,
               [&] { view.ShowHtml(deep); });
    }
    const std::string text = PlainText();
    const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    {
        QPlainTextEdit view;
        view.setReadOnly(true);
        Report(out, "text body in a QPlainTextEdit", text.size(), view,
               [&] { view.setPlainText(shown); });
    }
    {
        QTextEdit view;
        view.setReadOnly(true);
        Report(out, "text body in a QTextEdit", text.size(), view,
               [&] { view.setPlainText(shown); });
    }
}

}  // namespace velmarq::bench

/*
 * Switches one area between a text widget and an HTML widget that share a single grid cell. The
 * Show methods narrow down to two ends: ShowPlain fills the text widget, and ShowHtmlView uncovers
 * the HTML widget, which its caller then fills. Either end also empties the widget it hides, so
 * the item shown before does not stay behind the new one.
 */
#include "ui/mail/item_body_view.h"

#include <QGridLayout>
#include <QPlainTextEdit>

#include "store/rtf/rtf_reader.h"
#include "ui/mail/explorer1.h"

namespace velmarq::ui {

CItemBodyView::CItemBodyView(QWidget* parent) : QWidget(parent) {
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("bodyText"));
    m_text->setReadOnly(true);
    m_text->setContextMenuPolicy(Qt::NoContextMenu);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->hide();
    m_html = new CExplorer1(this);
    m_html->setObjectName(QStringLiteral("bodyHtml"));
    m_html->setContextMenuPolicy(Qt::NoContextMenu);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text, 0, 0);
    layout->addWidget(m_html, 0, 0);
}

void CItemBodyView::ShowPlain(const QString& text) {
    m_html->hide();
    m_html->ShowEmptyPage();
    m_text->show();
    m_text->setPlainText(text);
}

void CItemBodyView::ShowHtmlView() {
    m_text->clear();
    m_text->hide();
    m_html->show();
}

void CItemBodyView::ShowHtml(const std::string& utf8Html) {
    ShowHtmlView();
    m_html->ShowHtml(utf8Html);
}

void CItemBodyView::ShowRtf(const std::string& rtf) {
    const store::RtfContent content = store::readRtfForDisplay(rtf);
    // The kind alone picks the view; the text is read as UTF-8 either way.
    if (content.kind == store::RtfContentKind::Text)
        ShowPlain(
            QString::fromUtf8(content.text.data(), static_cast<qsizetype>(content.text.size())));
    else
        ShowHtml(content.text);
}

void CItemBodyView::ShowEmpty() {
    // Going through the HTML view also clears the text view.
    ShowHtmlView();
    m_html->ShowEmptyPage();
}

void CItemBodyView::ShowTextOrRtf(const std::string& text, const std::string& rtf) {
    if (!text.empty())
        ShowPlain(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    else if (!rtf.empty())
        ShowRtf(rtf);
    else
        ShowEmpty();
}

void CItemBodyView::ShowMailBody(const engine::ItemContentRecord& content) {
    // Text wins even when the mail has HTML too. Either HTML field is enough to take this branch,
    // so RTF is reached only when the text and both HTML fields are empty.
    if (content.strText.empty() && (!content.strHtml.empty() || !content.strHtmlBytes.empty())) {
        ShowHtmlView();
        // The record carries no internet code page: a page without its own declaration is shown
        // from the text the engine read in that page.
        m_html->ShowHtmlBytes(content.strHtmlBytes, content.strHtml, 0);
        return;
    }
    ShowTextOrRtf(content.strText, content.strRtf);
}

}  // namespace velmarq::ui

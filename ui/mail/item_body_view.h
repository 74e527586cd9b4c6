// The body place of a window that shows one item: the safe HTML view and a read-only text view
// over the same area, one of them visible. Plain text is never read as HTML; RTF goes through
// the converter and shows as text when it holds text, else as HTML.
#pragma once

#include <QString>
#include <QWidget>

#include <string>

#include "engine/core/engine_records.h"

class QPlainTextEdit;
class QUrl;

namespace velmarq::ui {

class CExplorer1;

class CItemBodyView final : public QWidget {
    Q_OBJECT

  public:
    explicit CItemBodyView(QWidget* parent = nullptr);

    QPlainTextEdit* textView() const { return m_text; }
    CExplorer1* htmlView() const { return m_html; }

    void ShowPlain(const QString& text);
    // Makes the HTML view the visible one; the caller fills it.
    void ShowHtmlView();
    void ShowHtml(const std::string& utf8Html);
    void ShowRtf(const std::string& rtf);
    void ShowEmpty();
    // Plain text when there is some, else the RTF, else an empty page.
    void ShowTextOrRtf(const std::string& text, const std::string& rtf);

    // A mail's body: its text, else its HTML as stored, else its RTF, else an empty page.
    void ShowMailBody(const engine::ItemContentRecord& content);

  private:
    QPlainTextEdit* m_text = nullptr;
    CExplorer1* m_html = nullptr;
};

}  // namespace velmarq::ui

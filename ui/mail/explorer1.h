// The one view that shows a mail's HTML: a QTextBrowser that loads nothing it was not given. Its
// resources come only from regular files the program wrote into the private temporary folder;
// every other address (network, other files, data:, cid:) is refused. Links never navigate in
// place: a click hands a web or mail address to the opener and ignores every other scheme. No
// context menu, no script, no UI of its own.
#pragma once

#include <QTextBrowser>
#include <QUrl>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace velmarq::ui {

class CExplorer1 : public QTextBrowser {
    Q_OBJECT

  public:
    explicit CExplorer1(QWidget* parent = nullptr);

    // Hands a clicked web or mail address to the desktop.
    void SetOpener(std::function<bool(const QUrl&)> open);
    // The only folder resources may come from; empty: none at all.
    void SetResourceFolder(const std::filesystem::path& folder);

    // An HTML body as stored: decoded by its own "charset=" declaration; a body without one, or
    // whose declaration names UTF-16 (which 8-bit text cannot be), is shown from `fallbackUtf8`
    // (the body the engine read in the item's internet code page), or, when that is empty, read
    // in `internetCodePage`.
    void ShowHtmlBytes(std::span<const std::uint8_t> bytes, const std::string& fallbackUtf8,
                       std::int32_t internetCodePage);
    // HTML that is text already (taken out of RTF or made from it); its own "charset=" is
    // ignored.
    void ShowHtml(const std::string& utf8Html);
    void ShowEmptyPage();

    QVariant loadResource(int type, const QUrl& name) override;

    // Tests watch what was refused; null: nothing is told.
    static void SetRefusedResourceHook(std::function<void(const QUrl&)> hook);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A page's title= texts are the mail's: shown as the characters they are, never as rich text.
    bool viewportEvent(QEvent* event) override;
    // Nothing is ever loaded in place: the shown page changes only through the Show calls.
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

  private:
    void ShowPage(const std::string& utf8Html);
    void OnAnchorClicked(const QUrl& link);

    std::function<bool(const QUrl&)> m_open;
    std::filesystem::path m_resourceFolder;
};

// The second browser of the program behaves exactly as the first.
using CExplorer2 = CExplorer1;

}  // namespace velmarq::ui

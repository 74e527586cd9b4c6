/*
 * Shows HTML in a text browser that loads no resource: each request is reported to a hook shared
 * by all instances and answered with an empty string.
 */
#include "ui/explorer1.h"

#include <QContextMenuEvent>

namespace velmarq::ui {
namespace {

std::function<void(const QUrl&)>& RefusedHook() {
    static std::function<void(const QUrl&)> hook;
    return hook;
}

}  // namespace

CExplorer1::CExplorer1(QWidget* parent) : QTextBrowser(parent) {
    // With this off, a click on a link only emits anchorClicked and the browser does not navigate.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

void CExplorer1::SetOpener(std::function<bool(const QUrl&)> open) {
    m_open = std::move(open);
}

void CExplorer1::SetResourceFolder(const std::filesystem::path& folder) {
    m_resourceFolder = folder;
}

// The bytes and the number are ignored; only the UTF-8 fallback is shown.
void CExplorer1::ShowHtmlBytes(std::span<const std::uint8_t>, const std::string& fallbackUtf8,
                               std::int32_t) {
    ShowHtml(fallbackUtf8);
}

void CExplorer1::ShowHtml(const std::string& utf8Html) {
    setHtml(QString::fromUtf8(utf8Html.data(), static_cast<qsizetype>(utf8Html.size())));
}

void CExplorer1::ShowEmptyPage() {
    clear();
}

QVariant CExplorer1::loadResource(int, const QUrl& name) {
    // Calling an empty std::function throws, so an unset hook is skipped.
    if (RefusedHook())
        RefusedHook()(name);
    return QString();
}

void CExplorer1::SetRefusedResourceHook(std::function<void(const QUrl&)> hook) {
    RefusedHook() = std::move(hook);
}

void CExplorer1::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

}  // namespace velmarq::ui

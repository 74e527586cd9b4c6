#include "ui/mail/explorer1.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QTextDocument>
#include <QToolTip>

#include <optional>

#include "app/shell/web_links.h"
#include "engine/core/preview_text.h"
#include "pst/text/code_page.h"
#include "store/model/html_text.h"
#include "ui/mail/html_depth.h"

namespace velmarq::ui {
namespace {

constexpr std::uint32_t kUtf16CodePage = 1200;

std::function<void(const QUrl&)>& RefusedHook() {
    static std::function<void(const QUrl&)> hook;
    return hook;
}

// What a refused image is drawn as. Never an empty answer: Qt would then read data: and file:
// addresses itself and its image handler would open the name as a path.
QImage RefusedImage() {
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// The file a resource name stands for, when it is a regular file of the resource folder: a
// relative name is taken inside the folder, a file: address as its path; every other scheme, a
// host (also "//host/..."), a name that climbs out and a symbolic link are refused.
std::optional<std::filesystem::path> ResourceFile(const QUrl& name,
                                                  const std::filesystem::path& folder) {
    if (folder.empty() || !name.isValid() || !name.host().isEmpty())
        return std::nullopt;
    const QString scheme = name.scheme().toLower();
    if (!scheme.isEmpty() && scheme != QLatin1String("file"))
        return std::nullopt;
    const QString path = name.path(QUrl::FullyDecoded);
    if (path.isEmpty())
        return std::nullopt;
    std::filesystem::path file(QFile::encodeName(path).toStdString());
    if (file.is_relative())
        file = folder / file;
    std::optional<std::filesystem::path> own = app::OwnLocalPath(file, folder);
    std::error_code error;
    if (!own || !std::filesystem::is_regular_file(std::filesystem::symlink_status(*own, error)))
        return std::nullopt;
    return own;
}

QVariant ReadResource(int type, const std::filesystem::path& file) {
    const QString name = QFile::decodeName(file.c_str());
    if (type == QTextDocument::ImageResource) {
        QImage image;
        return image.load(name) ? image : RefusedImage();
    }
    QFile sheet(name);
    if (type == QTextDocument::StyleSheetResource && sheet.open(QIODevice::ReadOnly))
        return QString::fromUtf8(sheet.readAll());
    return QString();
}

// The page of stored HTML bytes as UTF-8 (see ShowHtmlBytes).
std::string PageText(std::span<const std::uint8_t> bytes, const std::string& fallbackUtf8,
                     std::int32_t internetCodePage) {
    const pst::CodePageConverter converter;
    if (engine::HtmlDeclaresCharset(bytes)) {
        const std::uint32_t codePage = engine::HtmlCharsetCodePage(bytes);
        // A UTF-16 page cannot declare itself in 8-bit text: such a declaration is wrong.
        if (codePage != kUtf16CodePage)
            return converter.toUtf8(bytes, codePage);
    }
    if (!fallbackUtf8.empty() || bytes.empty())
        return fallbackUtf8;
    // No text was read for the item: its own page, as the engine reads it.
    return engine::HtmlBodyText(bytes, internetCodePage, converter);
}

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CExplorer1::CExplorer1(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Names are resolved by the loader alone, against the resource folder: no search path and no
    // base address give Qt a place of its own to look in.
    setSearchPaths({});
    document()->setBaseUrl(QUrl());
    connect(this, &QTextBrowser::anchorClicked, this, &CExplorer1::OnAnchorClicked);
}

void CExplorer1::SetOpener(std::function<bool(const QUrl&)> open) {
    m_open = std::move(open);
}

void CExplorer1::SetResourceFolder(const std::filesystem::path& folder) {
    m_resourceFolder = folder;
}

void CExplorer1::ShowHtmlBytes(std::span<const std::uint8_t> bytes, const std::string& fallbackUtf8,
                               std::int32_t internetCodePage) {
    ShowPage(PageText(bytes, fallbackUtf8, internetCodePage));
}

void CExplorer1::ShowHtml(const std::string& utf8Html) {
    ShowPage(utf8Html);
}

void CExplorer1::ShowEmptyPage() {
    clear();
}

void CExplorer1::ShowPage(const std::string& utf8Html) {
    // Qt's layout cannot take very deep nesting in time, or at all: such a body is shown as text.
    if (TooDeepToLayOut(utf8Html)) {
        setPlainText(FromUtf8(store::htmlToText(utf8Html)));
        return;
    }
    document()->setBaseUrl(QUrl());
    setHtml(FromUtf8(utf8Html));
}

QVariant CExplorer1::loadResource(int type, const QUrl& name) {
    if (const std::optional<std::filesystem::path> file = ResourceFile(name, m_resourceFolder))
        return ReadResource(type, *file);
    if (RefusedHook())
        RefusedHook()(name);
    if (type == QTextDocument::ImageResource)
        return RefusedImage();
    return QString();
}

void CExplorer1::SetRefusedResourceHook(std::function<void(const QUrl&)> hook) {
    RefusedHook() = std::move(hook);
}

void CExplorer1::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

bool CExplorer1::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QTextBrowser::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = cursorForPosition(help->pos()).charFormat().toolTip();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(
            help->globalPos(),
            QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(tip.toHtmlEscaped()),
            viewport());
    return true;
}

void CExplorer1::doSetSource(const QUrl&, QTextDocument::ResourceType) {}

void CExplorer1::OnAnchorClicked(const QUrl& link) {
    switch (app::ClassifyHelpLink(link)) {
        case app::HelpLinkAction::MoveInPage:
            scrollToAnchor(link.fragment());
            break;
        case app::HelpLinkAction::OpenOutside:
            if (m_open)
                m_open(link);
            break;
        case app::HelpLinkAction::Ignore:
            break;
    }
}

}  // namespace velmarq::ui

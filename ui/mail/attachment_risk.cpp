/*
 * Judges a file in steps, and the first hit ends the search: its extension against a fixed table,
 * the type the MIME database gives its name, then the type found in its content. The first two
 * need only the name, so they work even when the file cannot be read. IsRiskyType serves both type
 * steps, comparing a type and its ancestors with the second table.
 */
#include "ui/mail/attachment_risk.h"

#include <QMimeDatabase>
#include <QMimeType>

#include <algorithm>
#include <system_error>

namespace velmarq::ui {
namespace {

// Kept in groups, by what the file does when opened.
// clang-format off
constexpr const char* kRiskyExtensions[] = {
    // Programs and installers.
    "exe", "com", "scr", "pif", "cpl", "dll", "msi", "msp", "msix", "appx", "appimage", "run",
    "elf", "so", "jar", "deb", "rpm", "snap", "flatpakref", "pkg", "dmg", "apk",
    // Scripts.
    "sh", "bash", "zsh", "csh", "ksh", "command", "py", "pyw", "pl", "rb", "php", "js", "jse",
    "mjs", "vbs", "vbe", "wsf", "wsh", "ps1", "psm1", "bat", "cmd", "hta", "reg", "applescript",
    // Launchers and shortcuts.
    "desktop", "lnk", "url", "webloc", "scf", "inf",
    // Pages that can run script.
    "html", "htm", "xhtml", "shtml", "mht", "mhtml", "svg", "svgz", "swf",
    // Documents with macros.
    "docm", "dotm", "xlsm", "xltm", "xlsb", "xlam", "pptm", "potm", "ppsm", "ppam", "sldm",
};
// clang-format on

constexpr const char* kRiskyMimeTypes[] = {
    "application/x-executable",
    "application/x-pie-executable",
    "application/x-sharedlib",
    "application/x-ms-dos-executable",
    "application/vnd.microsoft.portable-executable",
    "application/x-msdownload",
    "application/x-msi",
    "application/x-java-archive",
    "application/x-shellscript",
    "application/javascript",
    "application/ecmascript",
    "text/vbscript",
    "application/x-php",
    "application/x-desktop",
    "application/x-mswinurl",
    "application/x-ms-shortcut",
    "text/html",
    "application/xhtml+xml",
    "image/svg+xml",
};

bool IsRiskyType(const QMimeType& type) {
    // The default type means the database recognised nothing, so false here only says this step
    // found no risk.
    if (!type.isValid() || type.isDefault())
        return false;
    // allAncestors leaves out the type itself, so its own name is put in front.
    QStringList names = type.allAncestors();
    names.prepend(type.name());
    for (const QString& name : names) {
        // Catches names such as "application/vnd.ms-word.document.macroEnabled.12", which the
        // table does not list.
        if (name.contains(QLatin1String("macroenabled"), Qt::CaseInsensitive))
            return true;
        for (const char* risky : kRiskyMimeTypes)
            if (name == QLatin1String(risky))
                return true;
    }
    return false;
}

}  // namespace

std::span<const char* const> RiskyExtensions() {
    return kRiskyExtensions;
}

std::span<const char* const> RiskyMimeTypes() {
    return kRiskyMimeTypes;
}

bool IsRiskyAttachment(const std::filesystem::path& file) {
    const QString name = QString::fromStdString(file.filename().string());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "Report.pdf.EXE" gives "exe"; a name without a dot, or ending in one, gives an empty
    // extension and skips the table. The comparison is exact, so table entries must be lower case.
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (!extension.isEmpty() && std::ranges::any_of(kRiskyExtensions, [&](const char* risky) {
            return extension == QLatin1String(risky);
        }))
        return true;
    const QMimeDatabase types;
    if (IsRiskyType(types.mimeTypeForFile(name, QMimeDatabase::MatchExtension)))
        return true;
    // Reading a pipe or a device would wait or never end: content comes from regular files only.
    std::error_code error;
    // A missing file or a symbolic link also ends here, judged by its name alone.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error)))
        return false;
    return IsRiskyType(
        types.mimeTypeForFile(QString::fromStdString(file.string()), QMimeDatabase::MatchContent));
}

}  // namespace velmarq::ui

/*
 * Builds a list of attachment icons and a table from file extension to a place in that list.
 * CollectFileTypeIconSources takes the extensions and icon names from the MIME database;
 * LoadFileTypeIcons then tries the theme's icon for the type, the theme's icon for its kind and
 * the program's own strip, in that order. AddIcon lets extensions with the same icon source share
 * one entry. A place holds until the next load, and -1 means no icon.
 */
#include "app/common/file_type_icons.h"

#include <QMimeDatabase>
#include <QSet>

#include <span>

#include "res/image_ids.h"
#include "res/pixmaps.h"

namespace velmarq::app {
namespace {

struct OwnImage {
    const char* name;
    // An index into the strip res::kFileTypeImages, not into the list of loaded icons.
    int place;
};

// Exact types first: they say more than the kind of file their generic icon names.
constexpr OwnImage kOwnImageByType[] = {
    {"application/pdf", res::file_type_image::kPdf},
    {"message/rfc822", res::file_type_image::kMail},
    {"application/vnd.ms-outlook", res::file_type_image::kMail},
};

constexpr OwnImage kOwnImageByKind[] = {
    {"text-x-generic", res::file_type_image::kText},
    {"text-html", res::file_type_image::kText},
    {"x-office-document", res::file_type_image::kDocument},
    {"x-office-spreadsheet", res::file_type_image::kSpreadsheet},
    {"x-office-presentation", res::file_type_image::kPresentation},
    {"image-x-generic", res::file_type_image::kPicture},
    {"audio-x-generic", res::file_type_image::kAudio},
    {"video-x-generic", res::file_type_image::kVideo},
    {"package-x-generic", res::file_type_image::kArchive},
};

int FindOwnImage(std::span<const OwnImage> table, const QString& name) {
    for (const OwnImage& entry : table)
        if (name == QLatin1String(entry.name))
            return entry.place;
    return -1;
}

// ".pdf" for "pdf", "PDF" or ".Pdf"; empty for an empty name.
QString NormalisedExtension(const QString& extension) {
    // Both the building of the sources and the lookup go through here, so their keys agree in case
    // and dot.
    QString ext = extension.trimmed().toLower();
    if (ext.isEmpty() || ext == QLatin1String("."))
        return {};
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    return ext;
}

}  // namespace

std::vector<FileTypeIconSource> CollectFileTypeIconSources(const QMimeDatabase& mimeTypes) {
    std::vector<FileTypeIconSource> sources;
    QSet<QString> seen;
    for (const QMimeType& type : mimeTypes.allMimeTypes()) {
        for (const QString& suffix : type.suffixes()) {
            const QString extension = NormalisedExtension(suffix);
            if (extension.isEmpty() || seen.contains(extension))
                continue;
            // Marked before the type is checked, so an extension turned down below is not looked
            // up again for another type that claims it.
            seen.insert(extension);
            // Several types may claim one suffix: the one the database picks for a file of that
            // name is the one an attachment of that name gets.
            const QMimeType chosen = mimeTypes.mimeTypeForFile(QLatin1String("file") + extension,
                                                               QMimeDatabase::MatchExtension);
            // The default type is the database's answer for an unknown file; such an extension
            // gets no source, and its lookup ends in -1.
            if (!chosen.isValid() || chosen.isDefault())
                continue;
            sources.push_back(
                {extension, chosen.name(), chosen.iconName(), chosen.genericIconName()});
        }
    }
    return sources;
}

int OwnFileTypeImage(const QString& mimeName, const QString& genericIconName) {
    const int byType = FindOwnImage(kOwnImageByType, mimeName);
    // Place 0 is a valid image, hence the test for >= 0.
    return byType >= 0 ? byType : FindOwnImage(kOwnImageByKind, genericIconName);
}

QIcon DesktopThemeIcon(const QString& name) {
    return !name.isEmpty() && QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QIcon();
}

int FileTypeIcons::AddIcon(const QString& key, const std::function<QIcon()>& make) {
    if (const auto found = m_iconPlaces.constFind(key); found != m_iconPlaces.cend())
        return *found;
    const QIcon icon = make();
    // A null icon is not remembered: the next extension that names the same source calls make
    // again.
    if (icon.isNull())
        return -1;
    m_imgFileIcons.append(icon);
    const int place = static_cast<int>(m_imgFileIcons.size()) - 1;
    m_iconPlaces.insert(key, place);
    return place;
}

void FileTypeIcons::LoadFileTypeIcons(const std::vector<FileTypeIconSource>& sources,
                                      const ThemeIconLookup& themeIcon) {
    // All three are emptied together: a place left in m_iconPlaces would point into a list that no
    // longer holds its icon.
    m_imgFileIcons.clear();
    m_arrFileTypeIconIndexes.clear();
    m_iconPlaces.clear();
    const auto fromTheme = [&](const QString& name) {
        if (name.isEmpty())
            return -1;
        // The "theme:" and "own:" prefixes keep a theme name and a strip number from meeting in
        // the one table of places.
        return AddIcon(QLatin1String("theme:") + name, [&] { return themeIcon(name); });
    };
    for (const FileTypeIconSource& source : sources) {
        int place = fromTheme(source.iconName);
        if (place < 0)
            place = fromTheme(source.genericIconName);
        if (place < 0) {
            const int own = OwnFileTypeImage(source.mimeName, source.genericIconName);
            if (own >= 0)
                place = AddIcon(QLatin1String("own:") + QString::number(own),
                                [own] { return res::StripIcon(res::kFileTypeImages, own); });
        }
        // The first source for an extension wins. A place of -1 is stored as well, and reads the
        // same as an extension that is absent.
        if (!m_arrFileTypeIconIndexes.contains(source.extension))
            m_arrFileTypeIconIndexes.insert(source.extension, place);
    }
    // Added after the loop, so its place follows those of the type icons; when the image cannot be
    // found the base is -1 even after loading.
    const QPixmap generic = res::FindImage(res::kAttachmentImage);
    m_nAttachIconBase =
        generic.isNull() ? -1 : AddIcon(QStringLiteral("generic"), [&] { return QIcon(generic); });
}

int FileTypeIcons::FindExtensionIconIndex(const QString& extension) const {
    const QString key = NormalisedExtension(extension);
    return key.isEmpty() ? -1 : m_arrFileTypeIconIndexes.value(key, -1);
}

}  // namespace velmarq::app

// Attachments' icons by file type: the extension matched whole, whatever its case; the theme's
// icon before the program's own; the generic image last, for everything else.
#include <gtest/gtest.h>

#include <QImage>
#include <QMimeDatabase>
#include <QPixmap>

#include <set>

#include "app/common/file_type_icons.h"
#include "res/image_ids.h"
#include "res/pixmaps.h"

namespace velmarq::app {
namespace {

// Checks how FileTypeIcons turns a list of extensions and a theme lookup into a list of icons and
// a place in it for an extension. A test first calls LoadFileTypeIcons, passing a function in the
// role of the desktop theme so that the icons installed on the machine play no part, and then asks
// FindExtensionIconIndex for a place in icons(), or -1. Icons are compared by pixels: Pixels draws
// the loaded one and OwnImage fetches the expected picture from the program's strip. The last test
// takes its extensions from Qt's MIME database instead of a written list.
QIcon NoTheme(const QString&) {
    return QIcon();
}

// QImage's comparison looks at size and format as well as content, so both this and OwnImage
// convert to the same format before they are compared.
QImage Pixels(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage OwnImage(int place) {
    return res::StripImage(res::kFileTypeImages, place)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// A row holds the extension, the MIME type, the theme's icon name and the name of the more general
// kind. The rows for .pdf and .odt share a kind but not a name, which the theme test relies on,
// and .xyz has a type and kind for which no picture is found.
const std::vector<FileTypeIconSource> kSources = {
    {".cab", "application/vnd.ms-cab-compressed", "application-vnd.ms-cab-compressed",
     "package-x-generic"},
    {".txt", "text/plain", "text-plain", "text-x-generic"},
    {".pdf", "application/pdf", "application-pdf", "x-office-document"},
    {".odt", "application/vnd.oasis.opendocument.text", "odt", "x-office-document"},
    {".eml", "message/rfc822", "message-rfc822", "text-x-generic"},
    {".xyz", "application/x-xyz", "application-x-xyz", "application-x-generic"},
};

TEST(FileTypeIcons, ExtensionsMatchWholeInAnyCase) {
    FileTypeIcons icons;
    icons.LoadFileTypeIcons(kSources, NoTheme);
    const int txt = icons.FindExtensionIconIndex(".txt");
    const int cab = icons.FindExtensionIconIndex(".cab");
    // Both places must exist and differ before the table is read; otherwise a lookup that finds
    // nothing, or mixes the two up, could still match the expected values.
    ASSERT_GE(txt, 0);
    ASSERT_GE(cab, 0);
    EXPECT_NE(txt, cab);
    // The lookup ignores case and outer blanks and accepts a missing dot, so "txt" and " .Txt "
    // lead to the place of ".txt". The rest is compared as a whole: ".txt.cab" is not reduced to
    // its last part and gives -1.
    const struct {
        const char* asked;
        int expected;
    } cases[] = {
        {".TXT", txt},
        {"txt", txt},
        {" .Txt ", txt},
        {".CAB", cab},
        // A part of a longer extension is not that extension.
        {".c", -1},
        {".ca", -1},
        {".tx", -1},
        {"", -1},
        {".", -1},
        {".txt.cab", -1},
        // A type with no icon of its own and none of its kind.
        {".xyz", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(icons.FindExtensionIconIndex(QString::fromLatin1(c.asked)), c.expected)
            << c.asked;
}

TEST(FileTypeIcons, OwnImagesByTypeBeforeKindAndSharedBetweenExtensions) {
    FileTypeIcons icons;
    icons.LoadFileTypeIcons(kSources, NoTheme);
    // An extension that is not found yields a null image, which differs from a real picture,
    // instead of indexing the list with -1.
    const auto pixelsOf = [&](const char* ext) {
        const int place = icons.FindExtensionIconIndex(QString::fromLatin1(ext));
        return place < 0 ? QImage() : Pixels(icons.icons()[place]);
    };
    EXPECT_EQ(pixelsOf(".pdf"), OwnImage(res::file_type_image::kPdf));
    EXPECT_EQ(pixelsOf(".odt"), OwnImage(res::file_type_image::kDocument));
    EXPECT_EQ(pixelsOf(".eml"), OwnImage(res::file_type_image::kMail));
    EXPECT_EQ(pixelsOf(".txt"), OwnImage(res::file_type_image::kText));
    EXPECT_EQ(pixelsOf(".cab"), OwnImage(res::file_type_image::kArchive));
    // One icon per picture, however many extensions show it; then the generic image, last.
    std::set<int> places;
    // The set folds extensions that share a place, and .xyz adds nothing because it gives -1. With
    // five different places for the other five rows, the list must hold 5 + 1 = 6 icons and
    // attachIconBase() must be 5.
    for (const auto& source : kSources)
        if (const int place = icons.FindExtensionIconIndex(source.extension); place >= 0)
            places.insert(place);
    EXPECT_EQ(static_cast<int>(places.size()) + 1, icons.icons().size());
    EXPECT_EQ(icons.attachIconBase(), icons.icons().size() - 1);
    EXPECT_EQ(Pixels(icons.icons()[icons.attachIconBase()]),
              res::Image(res::kAttachmentImage).toImage().convertToFormat(QImage::Format_ARGB32));
}

// The theme knows one name and one kind. The .pdf row matches both, so red shows that the name is
// tried before the kind; .odt matches by kind alone and turns blue; .txt matches neither and falls
// back to the program's own picture.
TEST(FileTypeIcons, DesktopThemeComesFirstByNameThenByKind) {
    QPixmap red(16, 16);
    red.fill(Qt::red);
    QPixmap blue(16, 16);
    blue.fill(Qt::blue);
    const auto theme = [&](const QString& name) {
        if (name == QLatin1String("application-pdf"))
            return QIcon(red);
        if (name == QLatin1String("x-office-document"))
            return QIcon(blue);
        return QIcon();
    };
    FileTypeIcons icons;
    icons.LoadFileTypeIcons(kSources, theme);
    const auto colourOf = [&](const char* ext) {
        // The middle of a 16 by 16 icon, well away from its edges.
        return Pixels(icons.icons()[icons.FindExtensionIconIndex(QString::fromLatin1(ext))])
            .pixelColor(8, 8);
    };
    EXPECT_EQ(colourOf(".pdf"), QColor(Qt::red));
    EXPECT_EQ(colourOf(".odt"), QColor(Qt::blue));
    EXPECT_EQ(Pixels(icons.icons()[icons.FindExtensionIconIndex(".txt")]),
              OwnImage(res::file_type_image::kText));
}

// The two rows would lead to different pictures, document and text, so the result tells which row
// was kept.
TEST(FileTypeIcons, FirstSourceOfAnExtensionHolds) {
    FileTypeIcons icons;
    icons.LoadFileTypeIcons({{".doc", "application/msword", "", "x-office-document"},
                             {".doc", "text/plain", "", "text-x-generic"}},
                            NoTheme);
    EXPECT_EQ(Pixels(icons.icons()[icons.FindExtensionIconIndex(".doc")]),
              OwnImage(res::file_type_image::kDocument));
}

TEST(FileTypeIcons, TheSystemDatabaseGivesEachExtensionOnce) {
    const auto sources = CollectFileTypeIconSources(QMimeDatabase());
    // Stops here when the database offers next to nothing, since the checks in the loop below
    // would then pass without having seen much.
    ASSERT_GT(sources.size(), 100u);
    std::set<QString> seen;
    for (const auto& source : sources) {
        EXPECT_TRUE(source.extension.startsWith('.')) << source.extension.toStdString();
        EXPECT_EQ(source.extension, source.extension.toLower());
        // insert() reports false in second when the extension was already there, which is how a
        // duplicate shows.
        EXPECT_TRUE(seen.insert(source.extension).second) << source.extension.toStdString();
    }
    FileTypeIcons icons;
    icons.LoadFileTypeIcons(sources, NoTheme);
    // ".DOCX" is asked in capitals on purpose: the collected extensions are lower case, so it is
    // found only if the lookup folds case.
    const struct {
        const char* extension;
        int own;
    } cases[] = {
        {".pdf", res::file_type_image::kPdf},
        {".DOCX", res::file_type_image::kDocument},
        {".xlsx", res::file_type_image::kSpreadsheet},
        {".ppt", res::file_type_image::kPresentation},
        {".jpg", res::file_type_image::kPicture},
        {".mp3", res::file_type_image::kAudio},
        {".mp4", res::file_type_image::kVideo},
        {".zip", res::file_type_image::kArchive},
        {".eml", res::file_type_image::kMail},
        {".txt", res::file_type_image::kText},
    };
    for (const auto& c : cases) {
        const int place = icons.FindExtensionIconIndex(QString::fromLatin1(c.extension));
        // Has to come before the indexing below, which needs a valid place.
        ASSERT_GE(place, 0) << c.extension;
        EXPECT_EQ(Pixels(icons.icons()[place]), OwnImage(c.own)) << c.extension;
    }
    EXPECT_EQ(icons.FindExtensionIconIndex(".no-such-type"), -1);
}

}  // namespace
}  // namespace velmarq::app

// Where the HTML view takes pictures and style sheets from: only regular files of its resource
// folder. Addresses Qt would read by itself when the loader gave no answer (data: and file:
// addresses, absolute paths, bare names of the working folder) show the refusal's blank instead
// of the real picture.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <filesystem>
#include <string>

#include "tests/ui/mail/html_view_support.h"

namespace velmarq::ui {
namespace {

using testing::ImageResourceSize;
using testing::WatchedView;

// The three sizes differ, so the size of the image the document holds tells which picture was
// read: 7x5 from outside the folder, 3x2 from inside, 1x1 for the refusal's blank.
const QSize kRealPicture(7, 5);
const QSize kInsidePicture(3, 2);
const QSize kRefused(1, 1);

QByteArray Png(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Returns void because ASSERT_TRUE needs that. The file is closed, and so fully written, when the
// function returns.
void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A resource folder and, beside it, a folder outside it, both holding pictures; the working
// folder holds one too, for the time of the test.
class HtmlViewResources : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("folder")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("outside")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("work")));
        folder = root.filePath(QStringLiteral("folder"));
        outside = root.filePath(QStringLiteral("outside"));
        Write(outside + QStringLiteral("/real.png"), Png(kRealPicture));
        Write(root.filePath(QStringLiteral("work/bare.png")), Png(kRealPicture));
        Write(folder + QStringLiteral("/inside.png"), Png(kInsidePicture));
        Write(folder + QStringLiteral("/inside.css"), "p { color: #123456 }");
        // Both links have names inside the folder but lead out of it, so a check of the path's
        // text alone would let them through.
        std::filesystem::create_symlink((outside + QStringLiteral("/real.png")).toStdString(),
                                        (folder + QStringLiteral("/link.png")).toStdString());
        std::filesystem::create_directory_symlink(
            outside.toStdString(), (folder + QStringLiteral("/linked-folder")).toStdString());
        // Remembered before the change, because the working folder belongs to the whole process
        // and later tests would inherit it.
        previous = QDir::currentPath();
        // From here a bare name such as bare.png resolves to a real 7x5 picture, so a read past
        // the loader is seen by its size.
        QDir::setCurrent(root.filePath(QStringLiteral("work")));
        shown.view().SetResourceFolder(folder.toStdString());
    }
    void TearDown() override { QDir::setCurrent(previous); }

    // The image the document keeps for `src` once the page showing it was laid out and painted.
    QSize Shown(const QString& src) {
        const QString page = QStringLiteral("<p>picture <img src=\"%1\"></p>").arg(src);
        shown.view().ShowHtml(page.toStdString());
        // Pictures are fetched for layout and painting, so the document is asked only after both
        // are done.
        shown.Settle();
        // Asks under the same address the page used, since the document keeps its resources by
        // URL.
        return ImageResourceSize(
            shown.view().document()->resource(QTextDocument::ImageResource, QUrl(src)));
    }

    // Declared before the view, so the view is destroyed first and the folders are removed after
    // it.
    QTemporaryDir root;
    QString folder;
    QString outside;
    QString previous;
    WatchedView shown;
};

TEST_F(HtmlViewResources, OnlyRegularFilesOfTheFolderAreRead) {
    const QString real = outside + QStringLiteral("/real.png");
    const struct {
        QString src;
        QSize expected;
    } cases[] = {
        {QStringLiteral("inside.png"), kInsidePicture},
        {QUrl::fromLocalFile(folder + QStringLiteral("/inside.png")).toString(), kInsidePicture},
        {QUrl::fromLocalFile(real).toString(), kRefused},
        {QStringLiteral("data:image/png;base64,") +
             QString::fromLatin1(Png(kRealPicture).toBase64()),
         kRefused},
        {real, kRefused},
        {QStringLiteral("bare.png"), kRefused},
        {QStringLiteral("../outside/real.png"), kRefused},
        {QStringLiteral("../work/bare.png"), kRefused},
        {QStringLiteral("link.png"), kRefused},
        {QStringLiteral("linked-folder/real.png"), kRefused},
        {QStringLiteral("missing.png"), kRefused},
        {QStringLiteral("http://127.0.0.1:1/x.png"), kRefused},
        {QStringLiteral("ftp://127.0.0.1/x.png"), kRefused},
        {QStringLiteral("cid:image001.png@01D2"), kRefused},
        {QStringLiteral("file://host/inside.png"), kRefused},
    };
    for (const auto& c : cases) {
        // Refusals add up in the view, so without this a refused case would make the next allowed
        // one look refused.
        shown.ForgetRefusals();
        EXPECT_EQ(Shown(c.src), c.expected) << c.src.left(80).toStdString();
        // Checks both directions: an allowed picture leaves no refusal behind, and a blank must
        // come with a recorded one. The label is cut to 80 characters because the data: address
        // carries a whole picture.
        EXPECT_EQ(shown.refused().isEmpty(), c.expected != kRefused)
            << c.src.left(80).toStdString();
    }
}

TEST_F(HtmlViewResources, NoFolderReadsNothing) {
    // An empty folder must not fall back to the working folder: bare.png does exist there and
    // would show as 7x5.
    shown.view().SetResourceFolder({});
    EXPECT_EQ(Shown(QStringLiteral("inside.png")), kRefused);
    EXPECT_EQ(Shown(QStringLiteral("bare.png")), kRefused);
}

TEST_F(HtmlViewResources, StyleSheetsOnlyFromTheFolder) {
    const QString outsideSheet = outside + QStringLiteral("/outside.css");
    Write(outsideSheet, "p { color: #654321 }");
    const auto colourOf = [&](const QString& href) {
        const QString page = QStringLiteral(
                                 "<html><head><style>@import url(%1);</style></head>"
                                 "<body><p>styled</p></body></html>")
                                 .arg(href);
        shown.view().ShowHtml(page.toStdString());
        QTextCursor cursor(shown.view().document());
        // charFormat() describes the character before the cursor, so one step forward makes it the
        // "s" of "styled".
        cursor.movePosition(QTextCursor::NextCharacter);
        return cursor.charFormat().foreground().color().name();
    };
    EXPECT_EQ(colourOf(QStringLiteral("inside.css")), QStringLiteral("#123456"));
    // The inside sheet is done; the count at the end is to cover only the three addresses that
    // follow.
    shown.ForgetRefusals();
    // Compared by what the colour must not be, so the test does not depend on the default text
    // colour.
    EXPECT_NE(colourOf(QUrl::fromLocalFile(outsideSheet).toString()), QStringLiteral("#654321"));
    EXPECT_NE(colourOf(outsideSheet), QStringLiteral("#654321"));
    EXPECT_NE(colourOf(QStringLiteral("../outside/outside.css")), QStringLiteral("#654321"));
    // One refusal for each outside address: the file: URL, the absolute path and the relative path
    // that climbs out of the folder.
    EXPECT_EQ(shown.refused().size(), 3);
}

}  // namespace
}  // namespace velmarq::ui

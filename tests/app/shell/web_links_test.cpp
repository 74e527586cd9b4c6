// Local paths handed to the desktop: only regular files and folders inside the named folder, and
// never through a symbolic link.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/shell/web_links.h"

namespace velmarq::app {
namespace {

namespace fs = std::filesystem;

TEST(WebLinks, LocalPathsOpenOnlyInsideTheirFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const fs::path base = root.path().toStdString();
    const fs::path folder = base / "private";
    const fs::path outside = base / "outside";
    fs::create_directories(folder / "sub");
    fs::create_directories(outside);
    std::ofstream(folder / "report.pdf") << "pdf";
    std::ofstream(folder / "sub" / "inner.txt") << "text";
    std::ofstream(outside / "secret.txt") << "secret";
    // One link leads out of the folder and one to a file within it. Both must be refused, which
    // shows that being a link is enough and the target does not matter.
    fs::create_symlink(outside / "secret.txt", folder / "link-out.txt");
    fs::create_symlink(folder / "report.pdf", folder / "link-in.pdf");
    fs::create_directory_symlink(outside, folder / "linked-folder");

    // Paths are judged by where they lead, not by how they are spelled: "sub/../report.pdf" stays
    // inside and opens, "../outside/secret.txt" leaves and does not. A link in the middle of a
    // path counts as well as one at its end. The folder itself, a missing file and an empty path
    // are refused too.
    const struct {
        fs::path path;
        bool opens;
    } cases[] = {
        {folder / "report.pdf", true},
        {folder / "sub", true},
        {folder / "sub" / ".." / "report.pdf", true},
        {folder / "sub" / "inner.txt", true},
        {outside / "secret.txt", false},
        {folder / ".." / "outside" / "secret.txt", false},
        {folder / "link-out.txt", false},
        {folder / "link-in.pdf", false},
        {folder / "linked-folder", false},
        {folder / "linked-folder" / "secret.txt", false},
        {folder / "missing.pdf", false},
        {folder, false},
        {fs::path(), false},
    };
    for (const auto& c : cases) {
        std::vector<QUrl> opened;
        const bool result = OpenLocalPath(c.path, folder, [&](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        EXPECT_EQ(result, c.opens) << c.path;
        // A refused path must never reach the opener, so the number of calls is checked along with
        // the result.
        ASSERT_EQ(opened.size(), c.opens ? 1u : 0u) << c.path;
        if (c.opens) {
            // The opener gets the absolute path with the ".." steps resolved, so
            // "sub/../report.pdf" arrives as "report.pdf" directly in the folder.
            EXPECT_EQ(fs::path(opened[0].toLocalFile().toStdString()),
                      fs::absolute(c.path).lexically_normal());
        }
    }
    // An empty folder allows nothing, even for a file that exists and an opener that would accept
    // it.
    EXPECT_FALSE(
        OpenLocalPath(folder / "report.pdf", fs::path(), [](const QUrl&) { return true; }));
    // When the path is allowed, the opener's own answer is passed back, so a failure there is not
    // reported as success.
    EXPECT_FALSE(OpenLocalPath(folder / "report.pdf", folder, [](const QUrl&) { return false; }));
}

}  // namespace
}  // namespace velmarq::app

/*
 * Compares the folder trees of a source file and of the PST saved from it, as two sets of relative
 * paths taken from pffexport's exports. Each set is cut at its own file's mail root, so folders
 * can match although the two roots have different names. What the comparison finds comes back as
 * text, one path a line.
 */
#include "tests/engine/save/saved_folders.h"

#include <optional>
#include <set>
#include <sstream>

#include "engine/core/lost_and_found.h"
#include "tests/support/pffexport.h"
#include "tests/support/reader_items.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

using Paths = std::set<std::string>;

// Every folder pffexport exports of the file's own trees, by its path below the export's root.
std::optional<Paths> exportedFolders(const fs::path& pst, const fs::path& target) {
    const velmarq::test::PffExport exported =
        velmarq::test::runPffexport(pst, target, {.mode = "allocated"});
    // Nothing here means the export itself failed; an export without folders gives an empty set
    // instead.
    if (!exported.succeeded || !fs::exists(exported.root))
        return std::nullopt;
    Paths out;
    velmarq::test::WalkPffexport(
        exported.root, [](const fs::path&, std::uint32_t, const std::string&) {},
        [&](const fs::path& dir) { out.insert(fs::relative(dir, exported.root).string()); });
    return out;
}

// The paths below `top`, and separately those outside it, each relative to where it begins.
void split(const Paths& all, const std::string& top, Paths& inside, Paths& beside) {
    for (const std::string& path : all) {
        if (path == top)
            continue;
        // The added slash keeps out a sibling whose name merely begins with `top`: with top
        // "Root", "Root/Inbox/Old" becomes "Inbox/Old" inside, while "Root2/Inbox" stays beside.
        if (path.starts_with(top + "/")) {
            const std::string below = path.substr(top.size() + 1);
            // The test looks at the start of the shortened path, so it drops such a folder
            // directly under the top with all below it, but not one deeper down.
            if (!below.starts_with(kLostAndFoundName))
                inside.insert(below);
        } else if (!path.starts_with(kLostAndFoundName)) {
            beside.insert(path);
        }
    }
}

// One-sided: it tells what `a` has and `b` lacks, so a comparison both ways takes a second call
// with the sets swapped.
void listDifference(std::ostringstream& out, const Paths& a, const Paths& b, const char* what) {
    for (const std::string& path : a)
        if (!b.contains(path))
            out << what << path << "\n";
}

}  // namespace

std::string CompareSavedFolders(const fs::path& source, const std::string& sourceMailRoot,
                                const fs::path& saved, const fs::path& workDir) {
    const std::optional<Paths> before = exportedFolders(source, workDir / "source-folders");
    if (!before)
        return "";
    const std::optional<Paths> after = exportedFolders(saved, workDir / "saved-folders");
    if (!after)
        return "pffexport cannot read the saved file\n";
    Paths insideBefore, besideBefore, insideAfter, besideAfter;
    split(*before, sourceMailRoot, insideBefore, besideBefore);
    split(*after, "Top of Personal Folders", insideAfter, besideAfter);
    // The new store's own search root is there whatever the source held.
    besideBefore.insert("Search Root");
    std::ostringstream out;
    listDifference(out, insideBefore, insideAfter, "missing from the top folder: ");
    listDifference(out, insideAfter, insideBefore, "added to the top folder: ");
    listDifference(out, besideAfter, besideBefore, "added beside the top folder: ");
    return out.str();
}

}  // namespace velmarq::engine::test

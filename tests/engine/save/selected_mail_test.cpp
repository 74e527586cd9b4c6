// Showing one selected mail: the node named by a handle is decoded again and its preview sent;
// the attachment files live in the private temporary folder until the result lets go of them. A
// stale handle, a node that does not decode and an item of another kind send nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/save/selected_mail.h"
#include "pst/index/scan_index.h"
#include "tests/engine/core/fake_node_decoding.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

// Each test puts node records in an in-memory index, tells the fake decoder what a block decodes
// to, and runs the preview over both, then checks the outcome and what the recording sink
// received. The block number links the two halves: a node added with block 1 decodes to whatever
// decoder.set(1, ...) was given. Handles are made from the same index that run passes on, so a
// stale one comes from altering it after add.
struct Fixture {
    pst::PstScanIndex index{pst::Layout::unicode()};
    FakeNodeDecoding decoder;
    RecordingSink sink;
    velmarq::test::TempDir temp;

    ItemHandle add(std::uint64_t nid, pst::BlockHandle block) {
        pst::NodeRecord r;
        r.nid = nid;
        r.nidParent = 0x8022;
        r.dataBlock = block;
        return MakeItemHandle(index, index.nodes().appendTopLevel(r));
    }
    // The returned result holds the attachment files, so a caller that looks for them on disk must
    // keep it in a variable while it does. With tempRoot inside the fixture's own folder, the
    // expected paths can be worked out.
    SelectedMailResult run(const ItemHandle& handle) {
        SelectedMailJob job;
        job.tempRoot = temp.path();
        return RunSelectedMailPreview(index, handle, decoder, sink, job, {});
    }
};

// Both attachments have the same name but different bytes, so putting them in one folder meets a
// name clash that must still give two paths.
pst::DecodedItem twoAttachments() {
    return MailItemBuilder()
        .subject("Report")
        .body("See the files.")
        .attachment("report.txt", {'v', '1'})
        .attachment("report.txt", {'v', '2'})
        .build();
}

TEST(SelectedMail, PreviewWithKeptFiles) {
    Fixture f;
    const ItemHandle handle = f.add(0x200024, 1);
    f.decoder.set(1, twoAttachments);
    // Declared outside the inner block so that the paths can still be looked up once result is
    // destroyed.
    std::vector<fs::path> paths;
    {
        const SelectedMailResult result = f.run(handle);
        EXPECT_EQ(result.outcome, SelectedMailOutcome::Shown);
        EXPECT_EQ(result.tempFolderError, "");
        ASSERT_EQ(f.sink.previews.size(), 1u);
        EXPECT_EQ(f.sink.calls, (std::vector<std::string>{"mail-preview"}));
        const ItemContentRecord& content = f.sink.previews[0];
        EXPECT_EQ(content.strSubject, "Report");
        EXPECT_EQ(content.strText, "See the files.");
        paths = content.arrAttachmentPaths;
        // With an empty list both loops over the paths would pass without checking anything, so
        // the test stops here instead.
        ASSERT_EQ(paths.size(), 2u);
        // For effective user id 1000 this is velmarq-1000/CorvTemp_5_0 below the temp root.
        const fs::path folder =
            f.temp.path() / ("velmarq-" + std::to_string(::geteuid())) / "CorvTemp_5_0";
        for (const fs::path& path : paths) {
            EXPECT_EQ(path.parent_path(), folder);
            EXPECT_TRUE(fs::exists(path)) << path;
        }
    }
    for (const fs::path& path : paths)
        EXPECT_FALSE(fs::exists(path)) << path;
}

// A meeting request or response is shown as the mail its receiver got: its sender and subject in
// the header, its body below.
TEST(SelectedMail, AMeetingMessageIsShownAsMail) {
    // The last class is all lower case, so matching must not depend on case.
    for (const char* messageClass :
         {"IPM.Schedule.Meeting.Request", "IPM.Schedule.Meeting.Resp.Tent",
          "ipm.schedule.meeting.canceled"}) {
        Fixture f;
        const ItemHandle handle = f.add(0x200024, 1);
        // An item of this kind alone ends as NotShown in the next test; here the message class
        // makes the difference.
        f.decoder.set(1, [messageClass] {
            return MailItemBuilder()
                .kind(pst::ITEM_KIND_APPOINTMENT)
                .messageClass(messageClass)
                .subject("Planning")
                .sentRepresentingName("Ana Lima")
                .displayTo("Bo Berg")
                .body("Room 4")
                .build();
        });
        const SelectedMailResult result = f.run(handle);
        EXPECT_EQ(result.outcome, SelectedMailOutcome::Shown) << messageClass;
        ASSERT_EQ(f.sink.previews.size(), 1u) << messageClass;
        EXPECT_EQ(f.sink.previews[0].strFrom, "Ana Lima");
        EXPECT_EQ(f.sink.previews[0].strTo, "Bo Berg");
        EXPECT_EQ(f.sink.previews[0].strSubject, "Planning");
        EXPECT_EQ(f.sink.previews[0].strText, "Room 4");
    }
}

TEST(SelectedMail, NothingSent) {
    struct Case {
        const char* name;
        SelectedMailOutcome outcome;
    };
    const Case cases[] = {
        {"stale generation", SelectedMailOutcome::StaleHandle},
        {"node replaced", SelectedMailOutcome::StaleHandle},
        {"does not decode", SelectedMailOutcome::NotDecoded},
        {"appointment", SelectedMailOutcome::NotShown},
    };
    for (const Case& c : cases) {
        Fixture f;
        ItemHandle handle = f.add(0x200024, 1);
        f.decoder.set(1, twoAttachments);
        const std::string name = c.name;
        // The name selects what is spoiled. A raised generation or a nid of 0x200044, where the
        // record holds 0x200024, makes the handle stale; block 9 was never given a decoding. Any
        // other name lands in the last branch, so a new case needs a branch of its own.
        if (name == "stale generation")
            ++handle.generation;
        else if (name == "node replaced")
            handle.nid = 0x200044;
        else if (name == "does not decode")
            handle = f.add(0x200044, 9);
        else
            f.decoder.set(1, [] { return OfKind(pst::ITEM_KIND_APPOINTMENT, "Meeting"); });
        const SelectedMailResult result = f.run(handle);
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        EXPECT_TRUE(f.sink.calls.empty()) << c.name;
        EXPECT_FALSE(result.attachmentFiles) << c.name;
    }
}

TEST(SelectedMail, RefusedTempFolderStillShowsTheMail) {
    Fixture f;
    // This must be the very folder the preview would use, made beforehand and opened to all users,
    // so that it is refused.
    const fs::path user = f.temp.path() / ("velmarq-" + std::to_string(::geteuid()));
    fs::create_directory(user);
    ::chmod(user.c_str(), 0777);
    const ItemHandle handle = f.add(0x200024, 1);
    f.decoder.set(1, twoAttachments);
    const SelectedMailResult result = f.run(handle);
    EXPECT_EQ(result.outcome, SelectedMailOutcome::Shown);
    EXPECT_NE(result.tempFolderError, "");
    ASSERT_EQ(f.sink.previews.size(), 1u);
    EXPECT_EQ(f.sink.previews[0].strSubject, "Report");
    EXPECT_TRUE(f.sink.previews[0].arrAttachmentPaths.empty());
    // Names are dropped along with the paths, so the preview lists no attachment that has no file
    // behind it.
    EXPECT_TRUE(f.sink.previews[0].arrAttachmentNames.empty());
    EXPECT_TRUE(fs::is_empty(user));
}

}  // namespace
}  // namespace velmarq::engine::test

// What the saves as files read of attachments: RTF and HTML files name a mail's attachments and
// hold none of their contents, so those saves leave the contents in the source; MSG and EML
// files hold them, so those saves read them. A content small enough to live in the attachment's
// own heap comes with the attachment's properties, read either way.
#include <gtest/gtest.h>

#include "engine/core/node_decoding.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/save/store_items.h"
#include "tests/support/fixtures.h"
#include "tests/support/ndb_validator.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

// The largest value a heap holds; a larger content has a sub-node of its own.
constexpr std::size_t kLargestHeapValue = 3580;

struct Reads {
    int read = 0;     // attachments decoded with a content of their own sub-node
    int notRead = 0;  // attachments whose content was left in the source
};

// Forwards every decode and counts what became of the attachments of the items decoded.
class CountingDecoding final : public NodeDecoding {
  public:
    CountingDecoding(NodeDecoding& real, Reads& reads) : real_(real), reads_(reads) {}
    std::optional<pst::DecodedItem> decode(const pst::NodeRecord& node) override {
        auto item = real_.decode(node);
        if (item)
            count(*item);
        return item;
    }

  private:
    void count(const pst::DecodedItem& item) {
        for (const pst::AttachmentRecord& a : item.pAttachments) {
            if (a.pbData && a.pbData->bytes().size() > kLargestHeapValue)
                ++reads_.read;
            if (a.bDataNotRead)
                ++reads_.notRead;
            if (a.pEmbeddedMessage)
                count(*a.pEmbeddedMessage);
        }
    }
    NodeDecoding& real_;
    Reads& reads_;
};

TEST(SaveAttachmentReads, RtfAndHtmlSavesLeaveAttachmentContentsUnread) {
    struct Case {
        SaveFormat format;
        bool contentsRead;
    };
    const Case cases[] = {
        {SAVE_ALL_RTF, false},
        {SAVE_ALL_HTML, false},
        {SAVE_ALL_EML, true},
        {SAVE_ALL_MSG, true},
    };
    for (const char* fixture : {"unicode/iped-test_sample.pst",
                                "unicode/aspose-source-all-kinds.pst", "ansi/pstsdk-sample2.pst"}) {
        const auto path = velmarq::test::fixturePath(fixture);
        const pst::Layout* layout =
            velmarq::test::layoutOfHeader(velmarq::test::readFixture(fixture));
        ASSERT_NE(layout, nullptr) << fixture;
        ScannedPst source(path, *layout, false);
        for (const Case& c : cases) {
            velmarq::test::TempDir dir;
            SaveJob job;
            job.sourcePath = path.string();
            job.format = c.format;
            job.outputPath = dir.path() / "Saved.pst";
            job.startTime = {7, 3, 2024, 9, 5, 3};
            Reads reads;
            const NodeDecodingWrapper counting = [&](NodeDecoding& real) {
                return std::make_unique<CountingDecoding>(real, reads);
            };
            RecordingSink sink;
            JobControl control;
            const SaveJobResult result = source.save(sink, job, control, counting);
            const std::string what =
                std::string(fixture) + " as format " + std::to_string(c.format);
            EXPECT_EQ(result.outcome, SaveOutcome::Completed) << what;
            EXPECT_GT(result.counts.filesWritten, 0u) << what;
            EXPECT_TRUE(result.items.empty()) << what << ": no mail written in part";
            EXPECT_GT(reads.read + reads.notRead, 0)
                << what << ": the sample has large attachments";
            if (c.contentsRead)
                EXPECT_EQ(reads.notRead, 0) << what;
            else
                EXPECT_EQ(reads.read, 0) << what;
        }
    }
}

}  // namespace
}  // namespace velmarq::engine::test

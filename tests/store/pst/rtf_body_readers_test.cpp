// RTF bodies saved into a PST as other readers need them: pffexport exports each item's RTF body
// as written, and with it the item's attachments (it drops both when it cannot read the body).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "store/model/mail_session.h"
#include "store/pst/pst_session.h"
#include "tests/support/fixtures.h"
#include "tests/support/pffexport.h"
#include "tests/support/temp_dir.h"

namespace velmarq::store::test {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct RtfItem {
    std::string subject;
    std::string rtf;
};

std::vector<RtfItem> rtfItems() {
    const auto fixture = velmarq::test::readFixture("rtf/LZFu.rtf");
    std::string letter = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}";
    for (int i = 0; letter.size() < 300'000; ++i)
        letter +=
            "\\pard\\f0\\fs20 Line " + std::to_string(i) + " of a long {\\b letter}.\\par\r\n";
    letter += "}";
    return {
        {"short", "{\\rtf1\\ansi\\deff0 Short {\\b RTF} body.\\par}"},
        {"fixture", std::string(fixture.begin(), fixture.end())},
        {"long", letter},
    };
}

TEST(RtfBodyReaders, PffexportExportsEverySavedRtfBodyAndTheAttachments) {
    velmarq::test::TempDir dir;
    const fs::path pst = dir.path() / "rtf.pst";
    {
        auto session = makePstMailSession();
        IMailStore& store = session->createPstStore(pst, PstFormat::Unicode, "RTF");
        for (const RtfItem& r : rtfItems()) {
            auto item = store.topFolder().addItem("IPM.Note");
            item->set(ItemProperty::Subject, r.subject);
            item->set(ItemProperty::RTFBody, r.rtf);
            item->attachments().addBytes(Bytes{'a', 't', 't'}, r.subject + ".txt");
            item->save();
        }
        session->finalize();
    }
    const auto exported = velmarq::test::runPffexport(pst, dir.path() / "out", {.format = "rtf"});
    ASSERT_TRUE(exported.succeeded);
    std::map<std::string, std::string> bodies;  // by attachment name, which names the item
    std::size_t attachments = 0;
    for (const auto& entry : fs::recursive_directory_iterator(exported.root)) {
        if (!entry.is_directory() || !entry.path().filename().string().starts_with("Message"))
            continue;
        const fs::path attached = entry.path() / "Attachments";
        if (!fs::exists(attached))
            continue;
        for (const auto& a : fs::directory_iterator(attached)) {
            ++attachments;
            const std::string name = a.path().filename().string();
            const std::string subject = name.substr(name.find('_') + 1);
            if (fs::exists(entry.path() / "Message.rtf"))
                bodies[subject.substr(0, subject.size() - 4)] =
                    readText(entry.path() / "Message.rtf");
        }
    }
    EXPECT_EQ(attachments, rtfItems().size());
    for (const RtfItem& r : rtfItems()) {
        SCOPED_TRACE(r.subject);
        ASSERT_TRUE(bodies.contains(r.subject)) << "no RTF body exported";
        // pffexport writes the decompressed bytes, at most with a closing NUL.
        std::string body = bodies[r.subject];
        while (!body.empty() && body.back() == '\0')
            body.pop_back();
        EXPECT_EQ(body, r.rtf);
    }
}

}  // namespace
}  // namespace velmarq::store::test

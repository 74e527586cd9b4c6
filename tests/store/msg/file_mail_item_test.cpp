// The file-backed item of a session that has no store: built in memory, saved as MSG at its own
// path or into another file as it stands, and removed again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "store/model/prop_tags.h"
#include "store/model/store_error.h"
#include "store/pst/pst_session.h"
#include "tests/support/temp_dir.h"

namespace velmarq::store {
namespace {

namespace fs = std::filesystem;

// The text streams olefile finds in the file, as "path text" lines.
std::string textsOf(const fs::path& msg, const fs::path& scratch) {
    // The exit status of the pipe is that of grep, its last command, so 0 here means that at least
    // one text line was found. The dump file is overwritten by the next call with the same scratch
    // folder, which is why its content is returned as a string.
    const fs::path out = scratch / "dump.txt";
    const std::string command = std::string("/usr/bin/python3 '") + VELMARQ_TEST_SCRIPTS +
                                "/dump_msg.py' '" + msg.string() + "' | grep '^text ' > '" +
                                out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Two folders are kept apart because tests count the entries of dir exactly, and a dump written
// there would be counted too. The session is declared last, so it is destroyed before both
// folders.
class FileMailItemTest : public ::testing::Test {
  protected:
    // Binds an item to a path in dir and gives it a subject, but writes nothing: the file appears
    // only with save(), or elsewhere with saveAs().
    std::unique_ptr<IMailItem> newItem(const std::string& name, const std::string& subject) {
        auto item = session->createMessageFromMsgFile(dir.path() / name);
        item->set(ItemProperty::Subject, subject);
        return item;
    }

    test::TempDir dir;
    test::TempDir scratch;
    std::unique_ptr<IMailSession> session = makePstMailSession();
};

TEST_F(FileMailItemTest, SaveAsWritesTheUnsavedMessageWithEverythingAddedToIt) {
    auto inner = newItem("inner.msg", "Inner subject");
    auto item = newItem("outer.msg", "Outer subject");
    item->recipients().add({"Bob", "bob@example.com", "SMTP", RecipientType::To});
    item->attachments().addBytes(Bytes{'h', 'i'}, "hi.txt");
    item->attachments().addEmbedded(*inner, "Inner subject");
    // The type is or-ed into the low half of the tag, and the value set below must match it: a
    // vector of strings for PT_MV_UNICODE.
    const PropTag keywords =
        item->namedPropertyTag(NamedPropKey::string(PS_PUBLIC_STRINGS, "Keywords"));
    item->setField(keywords | PT_MV_UNICODE, std::vector<std::string>{"one"});

    const fs::path other = dir.path() / "copy.msg";
    item->saveAs(other, SaveAsFormat::Msg);
    EXPECT_FALSE(fs::exists(dir.path() / "outer.msg")) << "saveAs does not save the item";
    const std::string texts = textsOf(other, scratch.path());
    EXPECT_NE(texts.find("text __substg1.0_0037001F Outer subject\n"), std::string::npos);
    EXPECT_NE(texts.find("text __recip_version1.0_#00000000/__substg1.0_3001001F Bob\n"),
              std::string::npos);
    EXPECT_NE(texts.find("text __attach_version1.0_#00000000/__substg1.0_3707001F hi.txt\n"),
              std::string::npos);
    // The attachment's storage name is left out of this search, so the check doesn't depend on the
    // number the embedded message was given.
    EXPECT_NE(texts.find("__substg1.0_3701000D/__substg1.0_0037001F Inner subject\n"),
              std::string::npos);
    // A new item of the same session starts with no named properties, so the Keywords value set on
    // the outer item must not show up here.
    EXPECT_EQ(session->createMessageFromMsgFile(dir.path() / "x.msg")->message().named.size(), 0u);
}

TEST_F(FileMailItemTest, SaveWritesItsOwnPathAndRemoveDeletesIt) {
    auto item = newItem("mail.msg", "Saved");
    // An item that has not been saved has no entry id to give, and asking for one is an error
    // rather than an empty result.
    EXPECT_THROW(item->entryId(), StoreError);
    item->remove();  // nothing saved: nothing to delete
    item->save();
    const fs::path path = dir.path() / "mail.msg";
    ASSERT_TRUE(fs::exists(path));
    EXPECT_NE(textsOf(path, scratch.path()).find("Saved"), std::string::npos);
    EXPECT_THROW(item->save(), StoreError) << "never over the file it wrote";
    item->remove();
    EXPECT_FALSE(fs::exists(path));
    // The dump went to scratch, so an empty dir proves that neither the message nor a helper file
    // stayed behind.
    EXPECT_TRUE(dir.entries().empty());
}

TEST_F(FileMailItemTest, SaveAsReportsWhatTheFileCouldNotHold) {
    auto item = newItem("mail.msg", "Many");
    // One recipient more than the 2048 that are kept, so 2049 - 2048 = 1 is reported as left out
    // and the save still succeeds.
    for (int i = 0; i < 2049; ++i)
        item->recipients().add({"R" + std::to_string(i), "r@example.com", "SMTP"});
    const SaveAsLeftOut leftOut = item->saveAs(dir.path() / "copy.msg", SaveAsFormat::Msg);
    EXPECT_EQ(leftOut.recipients, 1u);
    EXPECT_EQ(leftOut.attachments, 0u);
    EXPECT_TRUE(fs::exists(dir.path() / "copy.msg")) << "the rest is written";
}

TEST_F(FileMailItemTest, AnItemOfAPstStoreIsSavedAsFileTheSameWay) {
    IMailStore& store = session->createPstStore(dir.path() / "store.pst", PstFormat::Unicode, "S");
    // The item is never saved in the store: saveAs has to take the subject from its unsaved state.
    auto item = store.topFolder().addItem("IPM.Note");
    item->set(ItemProperty::Subject, std::string("From the store"));
    item->saveAs(scratch.path() / "copy.msg", SaveAsFormat::Msg);
    EXPECT_NE(textsOf(scratch.path() / "copy.msg", scratch.path()).find("From the store"),
              std::string::npos);
}

// Every format goes through the one dispatch: each file is made, and none replaces a file that is
// there already.
TEST_F(FileMailItemTest, EveryFormatIsWrittenAndNoneReplacesAFile) {
    auto item = newItem("mail.msg", "Quarterly figures");
    const std::pair<SaveAsFormat, const char*> formats[] = {{SaveAsFormat::Msg, "out.msg"},
                                                            {SaveAsFormat::Eml, "out.eml"},
                                                            {SaveAsFormat::Rtf, "out.rtf"},
                                                            {SaveAsFormat::Html, "out.html"}};
    for (const auto& [format, name] : formats) {
        SCOPED_TRACE(name);
        item->saveAs(dir.path() / name, format);
        ASSERT_TRUE(fs::exists(dir.path() / name));
        EXPECT_GT(fs::file_size(dir.path() / name), 0u);
        // A try block instead of EXPECT_THROW, because the error code is checked as well as the
        // type.
        try {
            item->saveAs(dir.path() / name, format);
            ADD_FAILURE() << "an existing file was replaced";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), StoreErrorCode::OutputFile);
        }
    }
    // One file per format. The item's own mail.msg is not among them, since save() was never
    // called, and the refused second attempts added nothing.
    EXPECT_EQ(dir.entries().size(), 4u);
}

TEST_F(FileMailItemTest, AnExistingFileIsKeptAndTheFailureReported) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the item tries to save.
    std::ofstream(dir.path() / "mail.msg") << "mine";
    auto item = newItem("mail.msg", "x");
    try {
        item->save();
        FAIL() << "no error";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), StoreErrorCode::OutputFile);
    }
    item->remove();  // the failed save wrote nothing, so nothing of the user's is deleted
    EXPECT_TRUE(fs::exists(dir.path() / "mail.msg"));
}

}  // namespace
}  // namespace velmarq::store

// The MSG writer, read back by independent readers: olefile for the compound file's streams and
// values, msgconvert for what a mail program makes of the file. And the output rules: nothing
// replaced, nothing left behind on failure.
#include "store/msg/msg_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "store/model/prop_tags.h"
#include "store/model/store_error.h"
#include "store/pst/write_error.h"
#include "tests/support/fixtures.h"
#include "tests/support/sha256.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

namespace velmarq::store {
namespace {

namespace fs = std::filesystem;

// The keys cover both ways of naming a property, by string and by number, and three property sets,
// so the lookup in the name map is tried on each kind.
const NamedPropKey kKeywords = NamedPropKey::string(PS_PUBLIC_STRINGS, "Keywords");
const NamedPropKey kReminderSet = NamedPropKey::lid(PSETID_Common, 0x8503);
const NamedPropKey kInnerHeader = NamedPropKey::string(PS_INTERNET_HEADERS, "x-inner");
// A tag holds the property id in its upper 16 bits and the value type in its lower 16: type 001F
// is Unicode text, 0040 a time.
constexpr PropTag kSenderEmail = 0x0C1F001F;
constexpr PropTag kSubmitTime = 0x00390040;

// Builds the stream name from the tag as eight upper-case hex digits with leading zeros:
// 0x0037001F gives __substg1.0_0037001F. That is 20 characters and a terminator, which fits the
// 32-byte buffer.
std::string msgStream(PropTag tag) {
    char name[32];
    std::snprintf(name, sizeof name, "__substg1.0_%08X", static_cast<unsigned>(tag));
    return name;
}

// Read in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string, so a caller sees a wrong value and not an exception.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A newline at the end of the file does not produce an extra empty line.
std::vector<std::string> linesOf(const fs::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(slurp(file));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Runs a reader script over a file and gives its output lines.
std::vector<std::string> runScript(const char* script, const fs::path& file,
                                   const fs::path& output) {
    // The paths are put in single quotes for the shell, so they must not contain one themselves.
    // The output file is overwritten on each run.
    const std::string command = std::string("/usr/bin/python3 '") + VELMARQ_TEST_SCRIPTS + "/" +
                                script + "' '" + file.string() + "' > '" + output.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return linesOf(output);
}

// What Python's email package reads from an EML file (the reader the EML writer's tests use).
std::vector<std::string> runEmlReader(const fs::path& file, const fs::path& output) {
    const std::string command = std::string("/usr/bin/python3 '") + VELMARQ_READ_EML_SCRIPT +
                                "' '" + file.string() + "' > '" + output.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return linesOf(output);
}

// Takes two digits per byte: "0aff" gives 0x0A and 0xFF. An empty string gives no bytes, which is
// how an empty stream arrives here.
Bytes fromHex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Reads four bytes with the lowest first: 02 01 00 00 gives 0x0102, or 258. The caller must make
// sure that at + 3 is inside the vector. The top byte is made unsigned before the shift, because
// it would otherwise be shifted into the sign bit of an int.
std::uint32_t le32(const Bytes& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// What olefile reads from an MSG file.
struct OleDump {
    // The maps are keyed by the full path of the storage or stream, with "/" for the root storage.
    std::map<std::string, std::string> clsids;
    std::map<std::string, Bytes> streams;
    std::map<std::string, std::string> texts;
    std::map<std::string, std::string> large;  // size and SHA-256 of streams above 1 MB

    // Each line is a kind, a path and the rest, split at the first two spaces. The path therefore
    // cannot hold a space, while the value can: "text __substg1.0_0037001F Quarterly report" keeps
    // "Quarterly report" whole. Without a second space the path runs to the end of the line and
    // the value is empty.
    static OleDump of(const fs::path& file, const fs::path& scratch) {
        OleDump dump;
        for (const std::string& line : runScript("dump_msg.py", file, scratch)) {
            const auto space = line.find(' ');
            const auto second = line.find(' ', space + 1);
            const std::string kind = line.substr(0, space);
            const std::string path = line.substr(space + 1, second - space - 1);
            const std::string rest = second == std::string::npos ? "" : line.substr(second + 1);
            // For the kind "stream" the rest has one more word before the hex digits, which is
            // skipped. Lines of an unknown kind are ignored.
            if (kind == "clsid")
                dump.clsids[path] = rest;
            else if (kind == "text")
                dump.texts[path] = rest;
            else if (kind == "large")
                dump.large[path] = rest;
            else if (kind == "stream")
                dump.streams[path] = fromHex(rest.substr(rest.find(' ') + 1));
        }
        return dump;
    }

    // Looks among the raw streams only, so a stream reported as large is not found here.
    bool has(const std::string& path) const { return streams.count(path) != 0; }

    // The entries of a property stream after its header: tag -> the 8 bytes after the flags.
    std::map<PropTag, Bytes> entries(const std::string& storage, std::size_t headerSize) const {
        // An empty storage name means the top of the file, whose stream has no folder prefix.
        const std::string path =
            storage.empty() ? "__properties_version1.0" : storage + "/__properties_version1.0";
        std::map<PropTag, Bytes> out;
        const auto it = streams.find(path);
        if (it == streams.end()) {
            ADD_FAILURE() << "no property stream in " << storage;
            return out;
        }
        const Bytes& s = it->second;
        // The header size depends on the storage: callers pass 32 for the top message, 24 for an
        // embedded one and 8 for a recipient or attachment. With the wrong size, tags would be
        // read from the middle of an entry.
        EXPECT_EQ((s.size() - headerSize) % 16, 0u) << path;
        for (std::size_t at = headerSize; at + 16 <= s.size(); at += 16) {
            EXPECT_EQ(le32(s, at + 4), 6u) << "readable and writable";
            // An entry is 16 bytes: the tag at 0, the flags at 4 and the value at 8. For types
            // kept in a stream of their own the value starts with a size. If a tag occurred twice,
            // the later entry would win.
            out[le32(s, at)] = Bytes(s.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                     s.begin() + static_cast<std::ptrdiff_t>(at + 16));
        }
        return out;
    }

    // The id the name map gives a named property: 0x8000 plus the index of its entry.
    std::optional<PropId> namedId(const NamedPropKey& key) const {
        // The name map consists of three streams: fixed-size entries, the names of string
        // properties, and the GUIDs of the property sets. at() throws when one is absent, which
        // ends the test as failed.
        const Bytes& entryStream = streams.at("__nameid_version1.0/__substg1.0_00030102");
        const Bytes& strings = streams.at("__nameid_version1.0/__substg1.0_00040102");
        const Bytes& guids = streams.at("__nameid_version1.0/__substg1.0_00020102");
        for (std::size_t at = 0; at + 8 <= entryStream.size(); at += 8) {
            // An entry is two words. The first is the numeric id, or for a string name its offset
            // in the string stream. The second packs three fields: bit 0 says string, bits 1 to 15
            // give the property set and the upper half is the index. For example 0x00020007 is a
            // string in set 3 with index 2, so its id is 0x8002.
            const std::uint32_t nameWord = le32(entryStream, at);
            const std::uint32_t info = le32(entryStream, at + 4);
            const std::uint32_t guidIndex = (info & 0xFFFF) >> 1;
            Guid set = guidIndex == 1 ? PS_MAPI : PS_PUBLIC_STRINGS;
            // Sets 1 and 2 are implied and have no bytes in the GUID stream. The stored ones count
            // from 3, so set 3 is at byte 0 and set 4 at byte 16.
            if (guidIndex >= 3) {
                std::array<std::uint8_t, 16> bytes{};
                std::copy_n(guids.begin() + 16 * (guidIndex - 3), 16, bytes.begin());
                set = Guid::fromBytes(bytes);
            }
            NamedPropKey found{set, nameWord};
            if (info & 1) {
                // A name is stored as its length in bytes followed by UTF-16 text. Taking the low
                // byte of each pair is enough for the ASCII names used here: "Keywords" has length
                // 16 and gives 8 characters.
                const std::uint32_t length = le32(strings, nameWord);
                std::string name;
                for (std::uint32_t i = 0; i < length; i += 2)
                    name.push_back(static_cast<char>(strings[nameWord + 4 + i]));
                found.name = name;
            }
            // The id comes from the index stored in the entry, not from the entry's position in
            // the stream.
            if (found == key)
                return static_cast<PropId>(0x8000 + (info >> 16));
        }
        return std::nullopt;
    }
};

// The address is set under both address tags, since the tests look for it under PR_SMTP_ADDRESS
// and a reader may use either. Type 1 is a To recipient and 2 a Cc recipient.
PropertyMap recipient(const std::string& name, const std::string& address, std::int32_t type) {
    PropertyMap row;
    row.set(PR_DISPLAY_NAME, name);
    row.set(PR_ADDRTYPE, std::string("SMTP"));
    row.set(PR_EMAIL_ADDRESS, address);
    row.set(PR_SMTP_ADDRESS, address);
    row.set(PR_RECIPIENT_TYPE, type);
    return row;
}

// The same name is used as long, short and display name, so a reader finds it whichever it
// prefers. The content is moved into the attachment.
Attachment byValue(const std::string& name, Bytes content, const std::string& mime) {
    Attachment attachment;
    attachment.props.set(PR_ATTACH_METHOD, ATTACH_BY_VALUE);
    attachment.props.set(PR_ATTACH_LONG_FILENAME, name);
    attachment.props.set(PR_ATTACH_FILENAME, name);
    attachment.props.set(PR_ATTACH_MIME_TAG, mime);
    attachment.props.set(PR_DISPLAY_NAME, name);
    attachment.data = std::move(content);
    return attachment;
}

const Bytes kNotes{'n', 'o', 't', 'e', 's', '\n'};
const Bytes kData = test::noise(70000, 7);  // larger than a mini-stream

// Builds a new but equal message on each call, so a test can write one and compare with another.
// The outer mail has two recipients and three attachments, the last being the inner mail with one
// recipient and one attachment of its own.
MapiMessage sampleMail() {
    MapiMessage inner;
    inner.props.set(PR_MESSAGE_CLASS, std::string("IPM.Note"));
    inner.props.set(PR_SUBJECT, std::string("Inner mail"));
    inner.props.set(PR_BODY, std::string("inside"));
    // This name is used in the inner message alone, while kReminderSet is used in both. The first
    // is found only if the writer collects names from embedded messages, the second shows whether
    // both levels get the same id.
    inner.named.set(kInnerHeader, PT_UNICODE, std::string("inner value"));
    inner.named.set(kReminderSet, PT_BOOLEAN, true);
    inner.recipients.push_back(recipient("Dan", "dan@example.com", 1));
    inner.attachments.push_back(byValue("deep.txt", Bytes{'d'}, "text/plain"));

    MapiMessage mail;
    mail.props.set(PR_MESSAGE_CLASS, std::string("IPM.Note"));
    mail.props.set(PR_SUBJECT, std::string("Quarterly report"));
    mail.props.set(PR_SENDER_NAME, std::string("Alice Example"));
    mail.props.set(kSenderEmail, std::string("alice@example.com"));
    mail.props.set(0x0C1E001F, std::string("SMTP"));
    mail.props.set(PR_DISPLAY_TO, std::string("Bob"));
    mail.props.set(PR_DISPLAY_CC, std::string("Carol"));
    mail.props.set(PR_BODY, std::string("Hello Bob,\r\nthe figures.\r\n"));
    const std::string html = "<html><body><p>Hello Bob,</p></body></html>";
    mail.props.set(PR_HTML, Bytes(html.begin(), html.end()));
    mail.props.set(PR_IMPORTANCE, std::int32_t{2});
    mail.props.set(kSubmitTime, FileTime::fromUtc(2024, 3, 1, 9, 30));
    mail.props.set(PR_ENTRYID, Bytes(24, 0xAB));  // tied to the store it came from
    mail.named.set(kKeywords, PT_MV_UNICODE, std::vector<std::string>{"red", "blue"});
    mail.named.set(kReminderSet, PT_BOOLEAN, true);
    mail.recipients.push_back(recipient("Bob", "bob@example.com", 1));
    mail.recipients.push_back(recipient("Carol", "carol@example.com", 2));
    mail.attachments.push_back(byValue("notes.txt", kNotes, "text/plain"));
    mail.attachments.push_back(byValue("data.bin", kData, "application/octet-stream"));
    // No attach method is set here, unlike in byValue(). The writer has to derive it from the
    // data, and the test expects method 5 for an embedded message.
    Attachment embedded;
    embedded.props.set(PR_DISPLAY_NAME, std::string("Inner mail"));
    embedded.data = EmbeddedMessage(inner);
    mail.attachments.push_back(std::move(embedded));
    return mail;
}

// The files under test go to dir and the readers' output to scratch, because several tests check
// exactly which entries dir holds.
class MsgWriterTest : public ::testing::Test {
  protected:
    fs::path write(const MapiMessage& message, const std::string& name = "mail.msg") {
        const fs::path path = dir.path() / name;
        // Nothing may be left out in this helper. A test that goes over a limit calls saveMsgFile
        // itself and checks the counts.
        const MsgLeftOut leftOut = saveMsgFile(message, path);
        EXPECT_FALSE(leftOut.any());
        return path;
    }
    // The result holds its own copy of what was read, so reusing dump.txt for the next dump does
    // not change it.
    OleDump dump(const fs::path& file) { return OleDump::of(file, scratch.path() / "dump.txt"); }

    test::TempDir dir;
    test::TempDir scratch;
};

TEST_F(MsgWriterTest, OlefileReadsTheMessageRecipientsAttachmentsAndEmbeddedMessage) {
    const OleDump ole = dump(write(sampleMail()));

    EXPECT_EQ(ole.clsids.at("/"), "00020D0B-0000-0000-C000-000000000046");
    const Bytes& top = ole.streams.at("__properties_version1.0");
    // The counters read below reach up to byte 23, so the size is asserted first and the test
    // stops if the header is short.
    ASSERT_GE(top.size(), 32u);
    // Ids are numbered from 0, so the next free id equals the count: two recipients take 0 and 1,
    // and the next is 2.
    EXPECT_EQ(le32(top, 8), 2u) << "next recipient id";
    EXPECT_EQ(le32(top, 12), 3u) << "next attachment id";
    EXPECT_EQ(le32(top, 16), 2u) << "recipients";
    EXPECT_EQ(le32(top, 20), 3u) << "attachments";

    const auto props = ole.entries("", 32);
    EXPECT_EQ(ole.texts.at("__substg1.0_0037001F"), "Quarterly report");
    // "Quarterly report" has 16 characters of 2 bytes each, and the entry also counts a 2-byte
    // terminator: 32 + 2 = 34.
    EXPECT_EQ(le32(props.at(PR_SUBJECT), 0), 2 * 16u + 2) << "string size is the stream's + 2";
    // The dump gives each stream one line, so line breaks in the text appear as escapes, and the
    // expected string contains real backslashes.
    EXPECT_EQ(ole.texts.at("__substg1.0_1000001F"), "Hello Bob,\\r\\nthe figures.\\r\\n");
    EXPECT_EQ(ole.texts.at("__substg1.0_0C1F001F"), "alice@example.com");
    EXPECT_EQ(ole.texts.at("__substg1.0_001A001F"), "IPM.Note");
    EXPECT_EQ(ole.streams.at("__substg1.0_10130102"), *sampleMail().props.getAs<Bytes>(PR_HTML));
    // Binary data has no terminator, so here the size in the entry equals the stream's length,
    // unlike for text.
    EXPECT_EQ(le32(props.at(PR_HTML), 0), ole.streams.at("__substg1.0_10130102").size());
    EXPECT_EQ(le32(props.at(PR_IMPORTANCE), 0), 2u);
    EXPECT_EQ(le32(props.at(0x340D0003), 0), 0x00040000u) << "text is Unicode";
    const std::uint64_t ticks = FileTime::fromUtc(2024, 3, 1, 9, 30).ticks;
    // The 8 bytes of a time are joined from two halves, the lower one first. The upper half is
    // widened to 64 bits before the shift, or its bits would be lost.
    EXPECT_EQ(le32(props.at(kSubmitTime), 0) | std::uint64_t{le32(props.at(kSubmitTime), 4)} << 32,
              ticks);
    EXPECT_FALSE(props.count(PR_ENTRYID)) << "no store's ids in a file";
    EXPECT_FALSE(ole.has("__substg1.0_0FFF0102"));

    const std::string bob = "__recip_version1.0_#00000000";
    EXPECT_EQ(ole.texts.at(bob + "/__substg1.0_3001001F"), "Bob");
    EXPECT_EQ(ole.texts.at(bob + "/__substg1.0_39FE001F"), "bob@example.com");
    EXPECT_EQ(le32(ole.entries(bob, 8).at(PR_RECIPIENT_TYPE), 0), 1u);
    const std::string carol = "__recip_version1.0_#00000001";
    EXPECT_EQ(le32(ole.entries(carol, 8).at(PR_RECIPIENT_TYPE), 0), 2u);

    EXPECT_EQ(ole.streams.at("__attach_version1.0_#00000000/__substg1.0_37010102"), kNotes);
    EXPECT_EQ(ole.streams.at("__attach_version1.0_#00000001/__substg1.0_37010102"), kData);
    EXPECT_EQ(ole.texts.at("__attach_version1.0_#00000001/__substg1.0_3707001F"), "data.bin");
    EXPECT_EQ(le32(ole.entries("__attach_version1.0_#00000001", 8).at(PR_ATTACH_METHOD), 0), 1u);

    const std::string attach = "__attach_version1.0_#00000002";
    const auto attachProps = ole.entries(attach, 8);
    EXPECT_EQ(le32(attachProps.at(PR_ATTACH_METHOD), 0), 5u);
    // The embedded message is a storage and not a stream with a byte length, so the entry holds
    // all ones in place of a size.
    EXPECT_EQ(le32(attachProps.at(0x3701000D), 0), 0xFFFFFFFFu);
    const std::string inner = attach + "/__substg1.0_3701000D";
    EXPECT_EQ(ole.clsids.at(inner), "00020D0B-0000-0000-C000-000000000046");
    // The counters are at the same offsets as in the top message, although the header of an
    // embedded message is 8 bytes shorter.
    const Bytes& innerHeader = ole.streams.at(inner + "/__properties_version1.0");
    EXPECT_EQ(le32(innerHeader, 16), 1u) << "recipients";
    EXPECT_EQ(le32(innerHeader, 20), 1u) << "attachments";
    EXPECT_EQ(ole.texts.at(inner + "/__substg1.0_0037001F"), "Inner mail");
    EXPECT_EQ(ole.texts.at(inner + "/__recip_version1.0_#00000000/__substg1.0_3001001F"), "Dan");
    EXPECT_EQ(ole.streams.at(inner + "/__attach_version1.0_#00000000/__substg1.0_37010102"),
              Bytes{'d'});
    EXPECT_FALSE(ole.has(inner + "/__nameid_version1.0/__substg1.0_00030102"))
        << "one name map, at the top";
}

TEST_F(MsgWriterTest, NamedPropertiesOfTheMessageAndItsEmbeddedMessageShareOneMap) {
    const OleDump ole = dump(write(sampleMail()));
    const auto keywords = ole.namedId(kKeywords);
    const auto reminder = ole.namedId(kReminderSet);
    const auto innerHeader = ole.namedId(kInnerHeader);
    // Stops the test before the optionals are dereferenced below.
    ASSERT_TRUE(keywords && reminder && innerHeader);

    const auto props = ole.entries("", 32);
    // A boolean fits into the entry itself, in the first of the 8 value bytes.
    EXPECT_EQ(props.at(makeTag(*reminder, PT_BOOLEAN))[0], 1);
    // Multi-valued text: a lengths stream and one stream per value, each with its terminator.
    const std::string mv = msgStream(makeTag(*keywords, PT_MV_UNICODE));
    // One 4-byte length per value, counted in bytes with the terminator: "red" is (3 + 1) * 2 = 8
    // and "blue" is (4 + 1) * 2 = 10.
    EXPECT_EQ(ole.streams.at(mv), (Bytes{8, 0, 0, 0, 10, 0, 0, 0}));
    EXPECT_EQ(ole.texts.count(mv), 0u);
    // The value streams are numbered from 0, so 00000001 is the second value, "blue".
    EXPECT_EQ(ole.streams.at(mv + "-00000001"), (Bytes{'b', 0, 'l', 0, 'u', 0, 'e', 0, 0, 0}));

    const std::string inner = "__attach_version1.0_#00000002/__substg1.0_3701000D";
    // The embedded message's property stream has a header of 24 bytes, not 32. The reminder must
    // be found under the id looked up in the map at the top.
    const auto innerProps = ole.entries(inner, 24);
    EXPECT_TRUE(innerProps.count(makeTag(*reminder, PT_BOOLEAN))) << "the same id inside";
    EXPECT_EQ(ole.texts.at(inner + "/" + msgStream(makeTag(*innerHeader, PT_UNICODE))),
              "inner value");
}

TEST_F(MsgWriterTest, MsgconvertMakesAMailWithTheSubjectSenderAndAttachments) {
    const fs::path msg = write(sampleMail());
    const fs::path eml = scratch.path() / "mail.eml";
    // The tool's own messages are discarded, so its exit status is the only sign of failure. It
    // must be 0 before the mail is read.
    const std::string command =
        "msgconvert --outfile '" + eml.string() + "' '" + msg.string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // "<path> <key>: <value>" lines, the top message "m", its parts "m.1", "m.2"...: value by
    // "<path> <key>".
    std::map<std::string, std::string> facts;
    // Lines are split at the first colon and space, so a value may contain that pair again. Lines
    // without it are no facts and are skipped.
    for (const std::string& line : runEmlReader(eml, scratch.path() / "eml.txt")) {
        const auto colon = line.find(": ");
        if (colon != std::string::npos)
            facts[line.substr(0, colon)] = line.substr(colon + 2);
    }
    // The [] operator yields an empty string for a fact that was not reported, so a missing header
    // shows up as a failed comparison.
    EXPECT_EQ(facts["m Subject"], "Quarterly report");
    EXPECT_NE(facts["m From"].find("alice@example.com"), std::string::npos) << facts["m From"];
    EXPECT_NE(facts["m To"].find("bob@example.com"), std::string::npos) << facts["m To"];
    EXPECT_NE(facts["m Cc"].find("carol@example.com"), std::string::npos) << facts["m Cc"];
    // The bytes of the part with that file name, wherever it is in the tree.
    const auto partBytes = [&](const std::string& name) -> std::optional<std::string> {
        for (const auto& [key, value] : facts) {
            if (!key.ends_with(" filename") || value != name)
                continue;
            // Cutting the 8 letters of "filename" leaves the space in place: "m.2 filename"
            // becomes "m.2 " and then "m.2 bytes".
            const auto bytes = facts.find(key.substr(0, key.size() - 8) + "bytes");
            // A part that has no bytes fact gives an empty string, which stays distinct from
            // nullopt for a name that no part has.
            return bytes == facts.end() ? std::string() : bytes->second;
        }
        return std::nullopt;
    };
    // Writes two lower-case digits per byte, the form in which the reader script reports content:
    // 'n' is 0x6E and becomes "6e".
    const auto hex = [](const Bytes& content) {
        std::string out;
        for (const std::uint8_t b : content) {
            static const char* digits = "0123456789abcdef";
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        return out;
    };
    EXPECT_EQ(partBytes("notes.txt"), hex(kNotes));
    EXPECT_EQ(partBytes("data.bin"), hex(kData));
    EXPECT_TRUE(partBytes("deep.txt")) << "the embedded message's attachment";
}

TEST_F(MsgWriterTest, ValueTypesAreStoredInEntriesOrStreams) {
    MapiMessage message;
    // The text mixes characters that take one UTF-16 unit with an emoji that needs a surrogate
    // pair, so a conversion that handles single units only would fail.
    message.props.set(PR_SUBJECT, std::string("Grüße 日本 \U0001F600"));
    message.props.set(0x66000002, std::int16_t{-2});
    message.props.set(0x66010014, std::int64_t{0x0102030405060708});
    message.props.set(0x66020005, 1.5);
    message.props.set(0x66031003, std::vector<std::int32_t>{1, -1});
    message.props.set(0x66041014, std::vector<std::int64_t>{7});
    message.props.set(0x66051102, std::vector<Bytes>{Bytes{1, 2, 3}, Bytes{}});
    message.props.set(0x66060102, Bytes{});
    const OleDump ole = dump(write(message));
    const auto props = ole.entries("", 32);

    EXPECT_EQ(ole.texts.at("__substg1.0_0037001F"), "Grüße 日本 \U0001F600");
    // -2 as a 16-bit number is 0xFFFE, stored low byte first. The unused six bytes must be zero,
    // not sign-extended.
    EXPECT_EQ(props.at(0x66000002), (Bytes{0xFE, 0xFF, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(props.at(0x66010014), (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
    // 1.5 as a double is 0x3FF8000000000000, so only the last two bytes of the little-endian form
    // are not zero.
    EXPECT_EQ(props.at(0x66020005), (Bytes{0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
    // Fixed-size values are packed into a single stream without a lengths stream: two 4-byte
    // numbers make the 8 bytes that the entry states.
    EXPECT_EQ(ole.streams.at("__substg1.0_66031003"), (Bytes{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(le32(props.at(0x66031003), 0), 8u);
    EXPECT_EQ(ole.streams.at("__substg1.0_66041014"), (Bytes{7, 0, 0, 0, 0, 0, 0, 0}));
    // For binary values the lengths stream takes 8 bytes per value, a length and four zero bytes,
    // where text takes 4. The lengths here are 3 and 0.
    EXPECT_EQ(ole.streams.at("__substg1.0_66051102"),
              (Bytes{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ole.streams.at("__substg1.0_66051102-00000000"), (Bytes{1, 2, 3}));
    // An empty value still gets its own stream, so the numbering of the values has no gaps.
    EXPECT_EQ(ole.streams.at("__substg1.0_66051102-00000001"), Bytes{});
    EXPECT_EQ(le32(props.at(0x66060102), 0), 0u);
    EXPECT_EQ(ole.texts.at("__substg1.0_001A001F"), "IPM.Note") << "a class when none";
    const Bytes& header = ole.streams.at("__properties_version1.0");
    EXPECT_EQ(le32(header, 16), 0u);
    EXPECT_EQ(le32(header, 20), 0u);
    EXPECT_FALSE(ole.has("__recip_version1.0_#00000000/__properties_version1.0"));
}

TEST_F(MsgWriterTest, KeepsTheFirst2048AttachmentsAndCountsTheRest) {
    MapiMessage message;
    for (int i = 0; i < 2049; ++i)
        message.attachments.push_back(byValue("a" + std::to_string(i), Bytes{1}, "x/y"));
    // saveMsgFile is called directly because write() would report the attachment left out as a
    // failure.
    const fs::path path = dir.path() / "many.msg";
    const MsgLeftOut leftOut = saveMsgFile(message, path);
    EXPECT_EQ(leftOut.attachments, 1u);
    const OleDump ole = dump(path);
    // Numbered from 0, the 2048th attachment is 0x7FF, so that is the last one present and 0x800
    // must not exist. The count in the header must agree with what was written, not with the 2049
    // given.
    EXPECT_TRUE(ole.has("__attach_version1.0_#000007FF/__substg1.0_37010102"));
    EXPECT_FALSE(ole.has("__attach_version1.0_#00000800/__substg1.0_37010102"));
    EXPECT_EQ(le32(ole.streams.at("__properties_version1.0"), 20), 2048u);
}

TEST_F(MsgWriterTest, ALargeAttachmentIsWrittenWhole) {
    MapiMessage message;
    // 20 << 20 is 20,971,520 bytes, above the 1 MB from which the dump gives size and SHA-256
    // instead of the content.
    const Bytes content = test::noise(20 << 20, 3);
    message.attachments.push_back(byValue("big.bin", content, "application/octet-stream"));
    message.attachments.push_back(byValue("small.txt", kNotes, "text/plain"));
    const OleDump ole = dump(write(message));
    EXPECT_EQ(ole.large.at("__attach_version1.0_#00000000/__substg1.0_37010102"),
              std::to_string(content.size()) + " " + test::Sha256Hex(content));
    // The small attachment after the large one shows that the streams that follow are still found
    // at their right places.
    EXPECT_EQ(ole.streams.at("__attach_version1.0_#00000001/__substg1.0_37010102"), kNotes);
}

TEST_F(MsgWriterTest, AnExistingTargetIsNeverReplaced) {
    const fs::path path = dir.write("mail.msg", Bytes{'o', 'l', 'd'});
    try {
        saveMsgFile(sampleMail(), path);
        FAIL() << "no error";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), StoreErrorCode::OutputFile);
    }
    EXPECT_EQ(slurp(path), "old");
    // One entry means that the refused save left no helper file next to the old one.
    EXPECT_EQ(dir.entries().size(), 1u);
}

TEST_F(MsgWriterTest, AFolderThatRefusesFilesGivesAnErrorAndNoFile) {
    // A folder without write permission (which does not bind root), and a "folder" that is a file.
    const fs::path locked = dir.path() / "locked";
    fs::create_directory(locked);
    ::chmod(locked.c_str(), 0500);
    const fs::path file = dir.write("plain", Bytes{'x'});
    for (const fs::path& folder : {locked, file}) {
        // Root may write in spite of the folder's mode, so no error would come and this case is
        // skipped.
        if (folder == locked && ::geteuid() == 0)
            continue;
        // Failures in the loop are recorded without leaving the test, so the second folder is
        // still tried and the write permission is given back afterwards.
        try {
            saveMsgFile(sampleMail(), folder / "mail.msg");
            ADD_FAILURE() << "no error in " << folder;
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), StoreErrorCode::OutputFile);
        }
    }
    ::chmod(locked.c_str(), 0700);
    EXPECT_TRUE(fs::is_empty(locked));
    EXPECT_EQ(test::readFile(file), Bytes{'x'});
}

// A sink in front of the real file whose n-th write (from 1), or commit when n is 0, fails;
// none fails when n is negative.
class FailingSink : public OutputSink {
  public:
    // Takes over the real sink. Calls that are not made to fail are passed on to it, so the file
    // on disk is handled as in a normal save.
    FailingSink(std::unique_ptr<OutputSink> inner, int failingWrite)
        : inner_(std::move(inner)), failingWrite_(failingWrite) {}
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        // The counter is raised before the comparison, so the first write is number 1 and the
        // values 0 and -1 never match. The failing write does not reach the inner sink.
        if (++writes_ == failingWrite_)
            throw PstWriteError("planted write failure", 5);
        // The count is copied out on each write because the sink belongs to the writer and cannot
        // be asked once the save is over. The target must outlive the sink.
        if (counted_ != nullptr)
            *counted_ = writes_;
        inner_->writeAt(offset, bytes);
    }
    void sync() override { inner_->sync(); }
    // Fails before the inner commit, when all data is written but the file is not yet in place.
    void commit() override {
        if (failingWrite_ == 0)
            throw PstWriteError("planted rename failure", 5);
        inner_->commit();
    }
    // Passed on even after a planted failure, since the cleanup of the real file depends on it.
    void discard() noexcept override { inner_->discard(); }
    void countInto(int* counted) { counted_ = counted; }

  private:
    std::unique_ptr<OutputSink> inner_;
    int failingWrite_;
    int writes_ = 0;
    int* counted_ = nullptr;
};

TEST_F(MsgWriterTest, AFailedWriteOrCommitLeavesNothingBehind) {
    int writes = 0;
    // A first run without failure counts the writes of this message, so that the runs below can
    // aim at positions that really occur.
    saveMsgFile(sampleMail(), dir.path() / "counted.msg", [&](std::unique_ptr<OutputSink> inner) {
        auto sink = std::make_unique<FailingSink>(std::move(inner), -1);
        sink->countInto(&writes);
        return sink;
    });
    // Removed so that the folder is empty again, which the check after each failing run relies on.
    fs::remove(dir.path() / "counted.msg");
    ASSERT_GE(writes, 3);
    // The first write, one in the middle, the last (the header) and the commit.
    for (const int failingWrite : {1, writes / 2, writes, 0}) {
        // The wrapper refers to the loop variable and is used only within the same round. With 10
        // writes the rounds would fail at write 1, 5, 10 and at the commit.
        const OutputWrapper wrap = [&](std::unique_ptr<OutputSink> inner) {
            return std::make_unique<FailingSink>(std::move(inner), failingWrite);
        };
        try {
            saveMsgFile(sampleMail(), dir.path() / "mail.msg", wrap);
            ADD_FAILURE() << "no error";
        } catch (const StoreError& e) {
            // The sink's PstWriteError must reach the caller as a StoreError that still carries
            // the original text.
            EXPECT_EQ(e.code(), StoreErrorCode::OutputFile);
            EXPECT_NE(std::string(e.what()).find("planted"), std::string::npos) << e.what();
        }
        // Each round uses the same target name, so a file left by one round would also make the
        // next fail for another reason.
        EXPECT_TRUE(dir.entries().empty()) << "failing write " << failingWrite;
    }
}

}  // namespace
}  // namespace velmarq::store

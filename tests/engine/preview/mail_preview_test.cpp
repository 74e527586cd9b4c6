// Mail rows and the mail preview record: the row's fields and time, the order of the list-mode
// messages, attachments counted without files, and the reading-pane record with its files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/core/item_time.h"
#include "engine/load/tree_load.h"
#include "engine/preview/mail_preview.h"
#include "engine/preview/preview_attachments.h"
#include "pst/index/scan_index.h"
#include "tests/engine/core/fake_node_decoding.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/save/env_scope.h"
#include "tests/support/rtf_writer.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

// One handle for the rows built directly in these tests; Texts checks that it comes back unchanged
// in row.item.
const PlacedItem kPlaced{ItemHandle{7, 0x200024, 3}, false};

// Builds the item and makes its row in one step. The builder is taken by value, so callers move
// the result of the chained setters into it; rules left out mean a default MailPreviewRules.
ItemRowRecord rowOf(MailItemBuilder builder, MailPreviewRules rules = {}) {
    return MakeMailRow(builder.build(), kPlaced, rules);
}

// Keeps the permission bits alone, without the file type. A failed stat gives 0, so a missing file
// can't pass a comparison with 0600.
unsigned modeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// A file that can't be opened reads as empty, so an empty result doesn't prove that the file
// exists.
std::vector<std::uint8_t> contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The flags are a bit set in which the lowest bit decides the read state: 0x10 gives '0', 0x11
// gives '1', 0x409 gives '1'. Of the importance values tried, 2 alone gives '2'; 0, 1, 3 and -1
// fall to '1'.
TEST(MailRow, ImportanceAndReadState) {
    struct Case {
        std::int32_t importance;
        std::int32_t flags;
        char chImportance;
        char chReadState;
    };
    const Case cases[] = {
        {0, 0x10, '1', '0'},  // low importance; unread with attachments
        {1, 0x11, '1', '1'},  // read with attachments
        {2, 0x02, '2', '0'},  // unmodified, unread
        {2, 0x03, '2', '1'},  // unmodified, read
        {3, 0x08, '1', '0'},  // unsent: still unread
        {-1, 0x409, '1', '1'},
    };
    for (const Case& c : cases) {
        const ItemRowRecord row =
            rowOf(std::move(MailItemBuilder().importance(c.importance).messageFlags(c.flags)));
        EXPECT_EQ(row.chImportance, c.chImportance) << c.importance;
        EXPECT_EQ(row.chReadState, c.chReadState) << std::hex << c.flags;
    }
}

// Subject and To each have a first source and a fallback. The first row sets both sources, and the
// first must win; the second row leaves only the fallbacks for these two.
TEST(MailRow, Texts) {
    const ItemRowRecord row = rowOf(std::move(MailItemBuilder()
                                                  .subject("Budget")
                                                  .conversationTopic("Topic")
                                                  .displayTo("Ann; Bob")
                                                  .receivedByAddress("ann@example.org")
                                                  .sentRepresentingName("Carol")
                                                  .attachment("a.txt", {'a'})
                                                  .embeddedMessage("inner")));
    EXPECT_EQ(row.nKind, pst::ITEM_KIND_MAIL);
    EXPECT_EQ(row.pszSubject, "Budget");
    EXPECT_EQ(row.pszTo, "Ann; Bob");
    EXPECT_EQ(row.pszFrom, "Carol");
    EXPECT_EQ(row.nAttachments, 2u);
    EXPECT_EQ(row.item, kPlaced.handle);

    const ItemRowRecord fallback = rowOf(std::move(MailItemBuilder()
                                                       .conversationTopic("Topic")
                                                       .receivedByAddress("ann@example.org")
                                                       .sentRepresentingName("Bob")));
    EXPECT_EQ(fallback.pszSubject, "Topic");
    EXPECT_EQ(fallback.pszTo, "ann@example.org");
    EXPECT_EQ(fallback.pszFrom, "Bob");  // a short name is still the sender's

    // With the rule off the topic is ignored, and the subject is unset rather than an empty
    // string.
    const ItemRowRecord advance = rowOf(std::move(MailItemBuilder().conversationTopic("Topic")),
                                        {.subjectFallsBackToTopic = false});
    EXPECT_FALSE(advance.pszSubject);
}

// The representing name wins over the sender name, and an empty one counts as missing: "" with
// "Dan" gives "Dan". With neither, From is an empty string.
TEST(MailRow, FromFallsBackToTheSenderName) {
    struct Case {
        const char* name;
        MailItemBuilder item;
        const char* from;
    };
    Case cases[] = {
        {"sender only", std::move(MailItemBuilder().senderName("Dan")), "Dan"},
        {"both", std::move(MailItemBuilder().senderName("Dan").sentRepresentingName("Carol")),
         "Carol"},
        {"empty representing",
         std::move(MailItemBuilder().senderName("Dan").sentRepresentingName("")), "Dan"},
        {"neither", MailItemBuilder(), ""},
    };
    for (Case& c : cases) {
        // The item is built once and goes through both paths, so the list row and the reading pane
        // must show the same From.
        pst::DecodedItem item = c.item.build();
        EXPECT_EQ(MakeMailRow(item, kPlaced, {}).pszFrom, c.from) << c.name;
        const pst::CodePageConverter converter;
        EXPECT_EQ(MakeMailContent(item, {}, converter, nullptr).strFrom, c.from) << c.name;
    }
}

// An item without its message record still gets a row. From, To and the time text are empty
// strings, while subject and time are unset. The read state is the character with value 0, not the
// digit '0'; the attachment is still counted.
TEST(MailRow, WithoutMessageRecord) {
    const ItemRowRecord row =
        rowOf(std::move(MailItemBuilder().attachment("a", {'x'}).withoutMessageRecord()));
    EXPECT_EQ(row.pszFrom, "");
    EXPECT_EQ(row.pszTo, "");
    EXPECT_FALSE(row.pszSubject);
    EXPECT_FALSE(row.ftTime);
    EXPECT_EQ(row.pszText4, "");
    EXPECT_EQ(row.chImportance, '1');
    EXPECT_EQ(row.chReadState, 0);
    EXPECT_EQ(row.nAttachments, 1u);
}

// Sources are tried in order: submit time, delivery time, conversation index. A zero submit time
// counts as missing, and if nothing usable is left the time is unset and its text empty.
TEST(MailRow, Time) {
    // The expected texts are UTC clock times, so the zone is fixed for this test, whatever the
    // machine uses.
    EnvScope zone("TZ", "UTC0");
    const std::uint64_t submitted = FileTimeAt(1'308'700'090);  // 2011-06-21 23:48:10 UTC
    std::vector<std::uint8_t> index;
    // The index holds just the top 48 bits of the time: the loop writes six bytes, from shift 56
    // down to 16, high byte first. Clearing the low 16 bits gives the value that can be read back,
    // at most 65535 units of 100 ns, about 6.6 ms, earlier.
    const std::uint64_t indexed = FileTimeAt(1'000'000'000) & ~std::uint64_t{0xFFFF};
    for (int shift = 56; shift >= 16; shift -= 8)
        index.push_back(static_cast<std::uint8_t>(indexed >> shift));
    index.resize(22, 0x5A);

    struct Case {
        const char* name;
        MailItemBuilder item;
        std::optional<std::uint64_t> fileTime;
        std::string text;
    };
    // Where the index is the source, the text is computed from the masked value, because the lost
    // milliseconds can move it into the second before. The three-byte index is too short for the
    // six time bytes and yields no time. -631152000 is 1 January 1950: times before 1970 stay
    // valid.
    Case cases[] = {
        {"submit time", std::move(MailItemBuilder().submitTime(submitted).conversationIndex(index)),
         submitted, "Tue Jun 21 23:48:10 2011"},
        {"conversation index", std::move(MailItemBuilder().conversationIndex(index)), indexed,
         TimeText(*ItemTimeFromFileTime(indexed))},
        {"zero submit time", std::move(MailItemBuilder().submitTime(0).conversationIndex(index)),
         indexed, TimeText(*ItemTimeFromFileTime(indexed))},
        {"delivery time before the index",
         std::move(MailItemBuilder().deliveryTime(submitted).conversationIndex(index)), submitted,
         "Tue Jun 21 23:48:10 2011"},
        {"submit time before the delivery time",
         std::move(MailItemBuilder().submitTime(submitted).deliveryTime(FileTimeAt(1'000'000'000))),
         submitted, "Tue Jun 21 23:48:10 2011"},
        {"short index", std::move(MailItemBuilder().conversationIndex({0x01, 0x01, 0xD4})),
         std::nullopt, ""},
        {"before 1970", std::move(MailItemBuilder().submitTime(FileTimeAt(-631'152'000))),
         FileTimeAt(-631'152'000), "Sun Jan  1 00:00:00 1950"},
        {"no time", MailItemBuilder(), std::nullopt, ""},
    };
    for (Case& c : cases) {
        const ItemRowRecord row = rowOf(std::move(c.item));
        // Makes sure c.fileTime is set whenever the row's time is, so both can be dereferenced
        // below.
        ASSERT_EQ(row.ftTime.has_value(), c.fileTime.has_value()) << c.name;
        if (row.ftTime) {
            EXPECT_EQ(row.ftTime->fileTime, *c.fileTime) << c.name;
        }
        EXPECT_EQ(row.pszText4, c.text) << c.name;
    }
}

// Case doesn't matter in the class, and a similar beginning isn't enough: "IPM.MicrosoftMail"
// lacks the dot after Microsoft and is still counted. A mail with no class counts too.
TEST(MailRow, OutlooksOwnItemsAreListedButNotCountedAsMail) {
    const std::pair<std::optional<std::string>, std::uint64_t> cases[] = {
        {"IPM.Note", 1},
        {std::nullopt, 1},
        {"IPM.Microsoft.ScheduleData.FreeBusy", 0},
        {"ipm.microsoft.ScheduleData.FreeBusy", 0},
        {"IPM.MicrosoftMail", 1},
    };
    for (const auto& [messageClass, counted] : cases) {
        RecordingSink sink;
        JobCounters counters;
        BuildMailPreview(
            MailItemBuilder().subject("LocalFreebusy").messageClass(messageClass).build(), kPlaced,
            {}, sink, counters);
        EXPECT_EQ(sink.rows.size(), 1u) << messageClass.value_or("(none)");
        EXPECT_EQ(counters.mails.load(), counted) << messageClass.value_or("(none)");
    }
}

TEST(MailRow, TreeLoadListsMailsWithoutFiles) {
    velmarq::test::TempDir temp;
    // Both variables point at the watched directory, so a temp file made through either would show
    // up in temp.entries() at the end.
    EnvScope runtime("XDG_RUNTIME_DIR", temp.path().string());
    EnvScope tmpdir("TMPDIR", temp.path().string());
    pst::PstScanIndex index(pst::Layout::unicode());
    FakeNodeDecoding decoder;
    pst::NodeRecord folder;
    folder.nid = 0x8022;
    folder.nidParent = 0x8022;
    folder.dataBlock = 1;
    const pst::NodeIndex f = index.nodes().appendTopLevel(folder);
    pst::NodeRecord mail;
    mail.nid = 0x200024;
    mail.nidParent = 0x8022;
    mail.dataBlock = 2;
    const pst::NodeIndex m = index.nodes().appendChild(f, mail);
    // The decoder answers by data block number: block 1 is the folder, block 2 the mail. These
    // numbers must match the dataBlock fields set above.
    decoder.set(1, [] { return Folder("Inbox"); });
    decoder.set(2, [] {
        return MailItemBuilder()
            .subject("With files")
            .attachment("a.txt", {'a', 'b'})
            .attachment("b.txt", {'c'})
            .embeddedMessage("inner")
            .build();
    });
    RecordingSink sink;
    JobControl control;
    ASSERT_EQ(RunTreeLoad(index, decoder, sink, control, {}), TreeLoadOutcome::Completed);
    // Order matters as well as content: the mail row first, then the item, then the counters.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"mail-row", "item", "counters"}));
    ASSERT_EQ(sink.rows.size(), 1u);
    EXPECT_EQ(sink.rows[0].nAttachments, 3u);
    EXPECT_EQ(sink.rows[0].item, MakeItemHandle(index, m));
    EXPECT_FALSE(sink.rows[0].lostAndFound);
    ASSERT_EQ(sink.items.size(), 1u);
    EXPECT_EQ(sink.items[0].attachmentCount, 3u);
    EXPECT_EQ(sink.items[0].subject, "With files");
    EXPECT_EQ(control.counters.mails.load(), 1u);
    EXPECT_EQ(control.counters.itemsListed.load(), 1u);
    EXPECT_TRUE(temp.entries().empty());
}

// Two attachments share a name and one has none. Shared names are listed as they are, but each
// gets its own path, so the second "same.txt" can't overwrite the first. The nameless one is
// listed as "fileno 0".
TEST(MailContent, AttachmentFiles) {
    velmarq::test::TempDir folder;
    TempAttachmentFiles files(folder.path());
    const pst::CodePageConverter converter;
    const ItemContentRecord content = MakeMailContent(MailItemBuilder()
                                                          .subject("Files")
                                                          .attachment("same.txt", {'o', 'n', 'e'})
                                                          .attachment("same.txt", {'2'})
                                                          .attachment(std::nullopt, {})
                                                          .build(),
                                                      {}, converter, &files);
    ASSERT_EQ(content.arrAttachmentNames.size(), 3u);
    ASSERT_EQ(content.arrAttachmentPaths.size(), 3u);
    EXPECT_EQ(content.arrAttachmentNames[0], "same.txt");
    EXPECT_EQ(content.arrAttachmentNames[1], "same.txt");
    EXPECT_EQ(content.arrAttachmentNames[2], "fileno 0");
    EXPECT_NE(content.arrAttachmentPaths[0], content.arrAttachmentPaths[1]);
    EXPECT_EQ(contentOf(content.arrAttachmentPaths[0]), (std::vector<std::uint8_t>{'o', 'n', 'e'}));
    EXPECT_EQ(contentOf(content.arrAttachmentPaths[1]), (std::vector<std::uint8_t>{'2'}));
    // Also true for a missing file; the stat in the loop below shows that it exists.
    EXPECT_TRUE(contentOf(content.arrAttachmentPaths[2]).empty());
    for (const fs::path& path : content.arrAttachmentPaths) {
        EXPECT_EQ(path.parent_path(), folder.path());
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST(MailContent, AnEmbeddedMessageIsWrittenAsAnMsgFileNamedFromItsSubject) {
    velmarq::test::TempDir folder;
    const pst::CodePageConverter converter;
    // Outlives the scope below, so the paths can still be checked once files has been destroyed.
    std::vector<fs::path> paths;
    {
        // Owns the written files: leaving the scope destroys it and removes them.
        TempAttachmentFiles files(folder.path());
        const ItemContentRecord content = MakeMailContent(MailItemBuilder()
                                                              .subject("Outer")
                                                              .embeddedMessage("Inner mail")
                                                              .embeddedNotDecoded()
                                                              .attachment("a.txt", {'a'})
                                                              .build(),
                                                          {}, converter, &files);
        ASSERT_EQ(content.arrAttachmentNames.size(), 3u);
        ASSERT_EQ(content.arrAttachmentPaths.size(), 3u);
        paths = content.arrAttachmentPaths;
        // Not the stored reference: a compound file of the message, under its subject.
        const fs::path msg = content.arrAttachmentPaths[0];
        EXPECT_EQ(msg.filename(), "Inner mail.msg");
        EXPECT_EQ(msg.parent_path(), folder.path());
        const std::vector<std::uint8_t> bytes = contentOf(msg);
        // 512 bytes is the size of a compound file's header. The check also keeps begin() + 8 in
        // range.
        ASSERT_GE(bytes.size(), 512u);
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8),
                  (std::vector<std::uint8_t>{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}));
        // A message that could not be decoded keeps its row, without a file to open.
        EXPECT_TRUE(content.arrAttachmentPaths[1].empty());
        EXPECT_EQ(contentOf(content.arrAttachmentPaths[2]), std::vector<std::uint8_t>{'a'});
        // Only the user reads the files written for opening, the MSG file as the others.
        EXPECT_EQ(modeOf(msg), 0600u);
        EXPECT_EQ(modeOf(content.arrAttachmentPaths[2]), 0600u);
    }
    // The MSG file goes with the other files.
    EXPECT_FALSE(fs::exists(paths[0]));
    EXPECT_FALSE(fs::exists(paths[2]));
}

// A changed occurrence of a recurring appointment, as Outlook stores it: an attachment named
// "Untitled" holding a message of the exception class, often without a subject of its own.
TEST(MailContent, ARecurrenceExceptionIsListedAndWrittenUnderItsSubject) {
    // Takes an optional to keep no subject and an empty subject apart, as both are tested. The
    // class and the "Untitled" name are the same for each.
    const auto exception = [](std::optional<std::string> subject) {
        MailItemBuilder message;
        message.messageClass("IPM.OLE.CLASS.{00061055-0000-0000-C000-000000000046}");
        if (subject)
            message.subject(*subject);
        pst::AttachmentRecord a;
        a.pszDisplayName = "Untitled";
        a.bEmbedded = true;
        a.pEmbeddedMessage = std::make_unique<pst::DecodedItem>(message.build());
        return a;
    };
    struct Case {
        std::optional<std::string> own;
        const char* shown;
    };
    // An occurrence without a usable subject takes that of the series; its own wins when it has
    // text. The shown name is both the list entry and, with ".msg" added, the file name.
    const Case cases[] = {
        {std::nullopt, "Weekly review"},   // the series' subject
        {"", "Weekly review"},             // an empty one is none
        {"Review moved", "Review moved"},  // a subject the occurrence changed
    };
    for (const Case& c : cases) {
        // A new folder for each case: two cases expect "Weekly review.msg", and a file left from
        // the one before could get in the way. It is declared before files, so files is destroyed
        // first.
        velmarq::test::TempDir folder;
        TempAttachmentFiles files(folder.path());
        pst::DecodedItem series =
            MailItemBuilder().kind(pst::ITEM_KIND_APPOINTMENT).subject("Weekly review").build();
        series.pAttachments.push_back(exception(c.own));
        const PreviewAttachmentList list = WritePreviewAttachments(series, &files);
        ASSERT_EQ(list.attachmentNames.size(), 1u) << c.shown;
        ASSERT_EQ(list.attachmentFiles.size(), 1u);
        EXPECT_EQ(list.attachmentNames[0], c.shown);
        const fs::path file = list.attachmentFiles[0];
        EXPECT_EQ(file.filename(), std::string(c.shown) + ".msg");
        EXPECT_EQ(modeOf(file), 0600u);
    }
    // Another embedded message keeps the name it is stored under.
    velmarq::test::TempDir folder;
    TempAttachmentFiles files(folder.path());
    pst::DecodedItem mail = MailItemBuilder().subject("Outer").build();
    // Differs from the cases above in its class and in the kind of item that holds it. The list
    // then shows the stored "Untitled", while the file name still comes from the message's
    // subject.
    pst::AttachmentRecord a = exception("Inner");
    a.pEmbeddedMessage->pszMessageClass = "IPM.Note";
    mail.pAttachments.push_back(std::move(a));
    const PreviewAttachmentList list = WritePreviewAttachments(mail, &files);
    ASSERT_EQ(list.attachmentNames.size(), 1u);
    EXPECT_EQ(list.attachmentNames[0], "Untitled");
    EXPECT_EQ(fs::path(list.attachmentFiles[0]).filename(), "Inner.msg");
}

// One body is shown, in the order HTML, RTF, plain text; the fields of the bodies passed over stay
// empty.
TEST(MailContent, Bodies) {
    const pst::CodePageConverter converter;
    const std::string rtfText = "{\\rtf1\\ansi Hello from the RTF body}";
    const std::vector<std::uint8_t> rtf =
        velmarq::test::LzfuWriter().literal(rtfText).end().value();
    const std::vector<std::uint8_t> shortRtf =
        velmarq::test::LzfuWriter().literal("{\\rtf1 x}").end().value();
    // \xE9 is é in windows-1252. strHtml must hold it as UTF-8, C3 A9, although the charset
    // declaration stays as it was; strHtmlBytes keeps the single byte E9.
    const std::string html = "<html><meta charset=windows-1252><p>caf\xE9</p></html>";

    const ItemContentRecord withHtml =
        MakeMailContent(MailItemBuilder().html(html).compressedRtf(rtf).body("plain").build(), {},
                        converter, nullptr);
    EXPECT_EQ(withHtml.strHtml, "<html><meta charset=windows-1252><p>caf\xC3\xA9</p></html>");
    EXPECT_EQ(withHtml.strHtmlBytes, std::vector<std::uint8_t>(html.begin(), html.end()));
    EXPECT_EQ(withHtml.strRtf, "");
    EXPECT_EQ(withHtml.strText, "");

    const ItemContentRecord withRtf = MakeMailContent(
        MailItemBuilder().compressedRtf(rtf).body("plain").build(), {}, converter, nullptr);
    EXPECT_TRUE(withRtf.strRtf.starts_with(rtfText)) << withRtf.strRtf;
    EXPECT_EQ(withRtf.strText, "");

    // An RTF value that gives too little to show leaves the plain text in view.
    const ItemContentRecord rtfTooShort = MakeMailContent(
        MailItemBuilder().compressedRtf(shortRtf).body("plain").build(), {}, converter, nullptr);
    EXPECT_EQ(rtfTooShort.strRtf, "");
    EXPECT_EQ(rtfTooShort.strText, "plain");

    // With no HTML or RTF the plain text is shown; To and Cc come from separate fields.
    const ItemContentRecord texts = MakeMailContent(MailItemBuilder()
                                                        .subject("S")
                                                        .displayTo("To list")
                                                        .displayCc("Cc list")
                                                        .sentRepresentingName("Sender Name")
                                                        .body("plain")
                                                        .build(),
                                                    {}, converter, nullptr);
    EXPECT_EQ(texts.strSubject, "S");
    EXPECT_EQ(texts.strTo, "To list");
    EXPECT_EQ(texts.strCc, "Cc list");
    EXPECT_EQ(texts.strFrom, "Sender Name");
    EXPECT_EQ(texts.strText, "plain");
}

}  // namespace
}  // namespace velmarq::engine::test

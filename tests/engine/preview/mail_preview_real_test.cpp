// The mails of a real file, listed by the tree load and each shown through the one-mail job,
// against what pffexport exports for the same mail: subject, sender, recipients, time, HTML
// body and the attachment files byte for byte.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <fstream>
#include <map>
#include <regex>

#include "engine/recovery_engine.h"
#include "pst/scan/normal_scan.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/support/fixtures.h"
#include "tests/support/pffexport.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFixture = "unicode/aspose-source-all-kinds.pst";

// Skips only the tabs that pad a value, so "Subject:\t\tHello" with at = 8 gives "Hello". A line
// that ends after its label gives an empty string.
std::string valueAfter(const std::string& line, std::size_t at) {
    const auto start = line.find_first_not_of('\t', at);
    return start == std::string::npos ? "" : line.substr(start);
}

// Binary mode keeps the bytes as stored, which the byte-for-byte comparisons need. A file that
// can't be opened reads as empty.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One top-level mail as pffexport exports it.
struct PffMail {
    fs::path where;
    std::string subject, sender, time;  // time: "Jun 21, 2011 23:48:10", UTC
    std::vector<std::string> toNames;
    std::string html;                          // the HTML body as exported
    std::map<std::string, std::string> files;  // attachment name -> content
    // Can exceed files.size(): an embedded message is counted here but has no entry in files.
    std::size_t attachments = 0;               // files and embedded messages
};

// Collects one message folder from its separate text files. A file that is absent yields no lines
// and leaves its fields empty, so nothing here fails by itself; the test's comparisons do.
PffMail readPffMail(const fs::path& dir) {
    PffMail mail;
    mail.where = dir;
    std::string delivered;
    std::ifstream headers(dir / "OutlookHeaders.txt");
    for (std::string line; std::getline(headers, line);) {
        // Each number passed to valueAfter is the length of the label just matched. Times are cut
        // to 21 characters, the length of "Jun 21, 2011 23:48:10", which drops whatever follows
        // the seconds.
        if (line.starts_with("Subject:"))
            mail.subject = valueAfter(line, 8);
        else if (line.starts_with("Sent representing name:"))
            mail.sender = valueAfter(line, 23);
        else if (line.starts_with("Client submit time:"))
            mail.time = valueAfter(line, 19).substr(0, 21);
        else if (line.starts_with("Delivery time:"))
            delivered = valueAfter(line, 14).substr(0, 21);
    }
    // The submit time, else the delivery time, else the conversation index's.
    if (mail.time.empty())
        mail.time = delivered;
    if (mail.time.empty()) {
        std::ifstream index(dir / "ConversationIndex.txt");
        for (std::string line; std::getline(index, line);)
            if (line.find("Filetime:") != std::string::npos) {
                // The label may stand anywhere in the line, hence its position plus its 9
                // characters. Only the first such line counts.
                mail.time = valueAfter(line, line.find("Filetime:") + 9).substr(0, 21);
                break;
            }
    }
    // A name is held until the type line of the same recipient, so this relies on the names coming
    // before the type. A recipient display name replaces the display name read above it.
    std::ifstream recipients(dir / "Recipients.txt");
    std::string name;
    for (std::string line; std::getline(recipients, line);) {
        // The display-To list is made of the recipients' display names as the client shows
        // them: the recipient display name where there is one.
        if (line.starts_with("Display name:"))
            name = valueAfter(line, 13);
        else if (line.starts_with("Recipient display name:"))
            name = valueAfter(line, 23);
        else if (line.starts_with("Recipient type:") && valueAfter(line, 15) == "To")
            mail.toNames.push_back(name);
    }
    if (fs::exists(dir / "Message.html"))
        mail.html = fileText(dir / "Message.html");
    if (fs::is_directory(dir / "Attachments"))
        for (const auto& a : fs::directory_iterator(dir / "Attachments")) {
            // Counted before the file check, so that a folder, which is how an embedded message
            // appears, still adds one.
            ++mail.attachments;
            if (!a.is_regular_file())
                continue;
            // pffexport puts the attachment's number and "_" before its name.
            const std::string file = a.path().filename().string();
            // Only the first underscore splits: "1_a_b.txt" becomes "a_b.txt". Without an
            // underscore find gives npos, npos + 1 wraps to 0 and the whole name stays.
            mail.files[file.substr(file.find('_') + 1)] = fileText(a.path());
        }
    return mail;
}

// Walks the export at any depth. Directory order is unspecified, so callers must not rely on the
// order of the result; the test pairs mails by subject and time.
std::vector<PffMail> readPffMails(const fs::path& root) {
    std::vector<PffMail> mails;
    static const std::regex message("Message[0-9]{5}");
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        if (!it->is_directory())
            continue;
        if (it->path().filename() == "Attachments") {
            it.disable_recursion_pending();  // embedded messages are not rows
            continue;
        }
        if (std::regex_match(it->path().filename().string(), message))
            mails.push_back(readPffMail(it->path()));
    }
    return mails;
}

// Gives the same 21-character layout as PffMail::time, in UTC, so the two compare as plain
// strings: 1308700090 becomes "Jun 21, 2011 23:48:10". %d pads a one-digit day with a zero.
std::string utcText(const ItemTime& time) {
    const auto seconds = static_cast<std::time_t>(time.unixSeconds);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%b %d, %Y %H:%M:%S", &utc);
    return text;
}

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

struct Ours {
    ItemRowRecord row;
    ItemContentRecord content;
    // Read right after each job, so the later comparison does not need the temp files.
    std::map<std::string, std::string> files;  // name -> content of the file the preview made
};

// Subject and time together identify a mail. A missing subject equals an empty one; a row without
// a time matches nothing, and testing ftTime first keeps the dereference valid.
bool sameMail(const Ours& ours, const PffMail& theirs) {
    return ours.row.pszSubject.value_or("") == theirs.subject && ours.row.ftTime &&
           utcText(*ours.row.ftTime) == theirs.time;
}

TEST(MailPreviewReal, EveryMailMatchesPffexport) {
    velmarq::test::TempDir dir;
    const auto exported = velmarq::test::runPffexport(velmarq::test::fixturePath(kFixture),
                                                      dir.path() / "pff", {.format = "html"});
    ASSERT_TRUE(exported.succeeded);
    std::vector<PffMail> theirs = readPffMails(exported.root);
    // A fixed count keeps an empty or partial export from passing the loops below unnoticed.
    ASSERT_EQ(theirs.size(), 14u);

    const std::string path = velmarq::test::fixturePath(kFixture).string();
    pst::PstScanIndex index(pst::Layout::unicode());
    platform::StopToken stop;
    ASSERT_EQ(pst::BuildScanIndex(path, index, stop, nullptr).outcome, platform::ScanOutcome::Ok);
    RecordingSink loadSink;
    JobControl control;
    CRecoveryEngine engine;
    ASSERT_EQ(engine.LoadRecoveredTree(loadSink, index, {path, nullptr}, control),
              TreeLoadOutcome::Completed);
    // The two free/busy items of the file are listed as mails; pffexport leaves them out.
    std::vector<ItemRowRecord> rows;
    // A row with no subject at all also differs from this name and is kept.
    for (const ItemRowRecord& row : loadSink.rows)
        if (row.pszSubject != "LocalFreebusy")
            rows.push_back(row);
    ASSERT_EQ(rows.size(), theirs.size());

    std::vector<Ours> ours;
    for (const ItemRowRecord& row : rows) {
        RecordingSink sink;
        SelectedMailJob job;
        job.sourcePath = path;
        job.tempRoot = dir.path() / "temp";
        // The jobs share one temp root; from the second mail on create_directory finds it there
        // and returns false without an error.
        fs::create_directory(job.tempRoot);
        const SelectedMailResult result = engine.ProcessSelectedMail(sink, index, row.item, job);
        ASSERT_EQ(result.outcome, SelectedMailOutcome::Shown) << row.pszSubject.value_or("");
        ASSERT_EQ(sink.previews.size(), 1u);
        Ours mail{row, sink.previews[0], {}};
        const ItemContentRecord& c = mail.content;
        ASSERT_EQ(c.arrAttachmentNames.size(), c.arrAttachmentPaths.size());
        for (std::size_t i = 0; i < c.arrAttachmentPaths.size(); ++i)
            mail.files[c.arrAttachmentNames[i]] = fileText(c.arrAttachmentPaths[i]);
        ours.push_back(std::move(mail));
    }

    for (const Ours& mail : ours) {
        const std::string subject = mail.row.pszSubject.value_or("");
        auto match = std::find_if(theirs.begin(), theirs.end(),
                                  [&](const PffMail& p) { return sameMail(mail, p); });
        ASSERT_NE(match, theirs.end())
            << subject << " at " << (mail.row.ftTime ? utcText(*mail.row.ftTime) : "-");
        const PffMail& p = *match;
        const ItemContentRecord& c = mail.content;
        EXPECT_EQ(c.strSubject, p.subject) << p.where;
        EXPECT_EQ(mail.row.pszFrom, p.sender) << p.where;
        EXPECT_EQ(c.strFrom, p.sender) << p.where;
        for (const std::string& to : p.toNames)
            EXPECT_NE(c.strTo.find(to), std::string::npos) << p.where << ": " << to;
        EXPECT_EQ(mail.row.pszTo, c.strTo) << p.where;
        // Every mail of the file has an HTML body, which the decoder keeps wrapped in a document.
        ASSERT_FALSE(p.html.empty()) << p.where;
        // The raw bytes and the decoded text are expected to agree here, so decoding must leave
        // these bodies unchanged.
        EXPECT_EQ(c.strHtmlBytes, bytesOf("<HTML><BODY>" + p.html + "</BODY></HTML>")) << p.where;
        EXPECT_EQ(c.strHtml, "<HTML><BODY>" + p.html + "</BODY></HTML>") << p.where;
        EXPECT_EQ(c.strText, "") << p.where;
        EXPECT_EQ(c.strRtf, "") << p.where;
        EXPECT_EQ(mail.row.nAttachments, p.attachments) << p.where;
        EXPECT_EQ(c.arrAttachmentNames.size(), p.attachments) << p.where;
        for (const auto& [name, bytes] : p.files) {
            auto file = mail.files.find(name);
            ASSERT_NE(file, mail.files.end()) << p.where << ": " << name;
            EXPECT_EQ(file->second, bytes) << p.where << ": " << name;
        }
        // Each export may be used once; with equal counts checked earlier, every export ends up
        // matched. The erase comes last because it invalidates match and the reference p.
        theirs.erase(match);
    }
}

}  // namespace
}  // namespace velmarq::engine::test

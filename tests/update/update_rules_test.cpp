// The update check's rules over tables: version numbers, the version file, what a check found,
// the names and the server address accepted, the download page's texts.
#include <gtest/gtest.h>

#include <string>

#include "app/common/res_text.h"
#include "update/transfer_failure.h"
#include "update/update_rules.h"

namespace velmarq::update {
namespace {

// A SHA-256 checksum has 64 hex digits, so this one has the right form without belonging to a real
// file.
const std::string kSha(64, 'a');

// A line offering a download of `version`.
std::string Offer(const std::string& version) {
    return version + " sha256=" + kSha + " file=velmarq-" + version + ".deb";
}

// An empty text passes, since it holds no character that is not a digit; callers have to treat
// emptiness themselves. Signs, blanks and dots fail, and so do bytes outside ASCII, whatever a
// locale may think of them.
TEST(UpdateRules, IsAllDigits) {
    const struct {
        const char* text;
        bool digits;
    } cases[] = {{"", true},    {"0", true},   {"0123456789", true}, {"5a", false},
                 {" 5", false}, {"-1", false}, {"5.0", false},       {"\xd9\xa3", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsAllDigits(c.text), c.digits) << c.text;
}

TEST(UpdateRules, CompareDottedVersionsGivesEveryResult) {
    const struct {
        const char* listed;
        const char* installed;
        int result;
    } cases[] = {
        {"6.0.0.0", "5.0.0.0", 2},     {"4.9.9.9", "5.0.0.0", -1}, {"5.1.0.0", "5.0.0.0", 1},
        {"5.0.0.1", "5.0.0.0", 1},     {"5.0.1.0", "5.0.0.9", 1},  {"5.0.0.0", "5.0.0.1", -1},
        {"5.0.0.0", "5.0.0.0", 0},     {"5.0.0.0", "5.0", 0},      {"5..0.0.1", "5.0.0.0", 1},
        {"5.a.0.1", "5.0.0.0", -21},   {"", "5.0.0.0", -21},       {"...", "5.0.0.0", -21},
        {"1.2.3.4.5", "5.0", -21},     {"5.0.0.1", "", -22},       {"5.0.0.1", "5.x", -22},
        {"5.0.0.1", "1.2.3.4.5", -22}, {"9999999999", "5.0", -21}, {"5.0", "9999999999", -22},
        {"999999999", "5.0", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareDottedVersions(c.listed, c.installed), c.result)
            << c.listed << " against " << c.installed;
}

TEST(UpdateRules, VersionFileLinesAndFields) {
    const std::string bigSha = std::string(64, 'A');
    const struct {
        std::string bytes;
        std::size_t lines;
        std::string version1;
        // True needs a full checksum and one acceptable file name. A checksum of 63 digits, a name
        // with a path, or a second file field spoils the offer, while an unknown field such as
        // extra=1 does not. Tabs separate fields as blanks do.
        bool offers1;
    } cases[] = {
        {Offer("5.0.0.1") + "\r\n", 1, "5.0.0.1", true},
        {Offer("5.0.0.1"), 1, "5.0.0.1", true},
        {Offer("5.0.0.1") + "\n" + Offer("6.0.0.0") + "\n", 2, "5.0.0.1", true},
        {Offer("5.0.0.1") + "\r\n\r\n" + Offer("6.0.0.0"), 1, "5.0.0.1", true},
        {"", 0, "", false},
        {"5.0.0.1", 1, "5.0.0.1", false},
        {"5.0.0.1\tsha256=" + bigSha + "\tfile=a.deb extra=1", 1, "5.0.0.1", true},
        {"5.0.0.10 sha256=" + kSha + " file=a.deb", 1, "5.0.0.1", false},
        {"5.0.0.1 sha256=" + kSha.substr(1) + " file=a.deb", 1, "5.0.0.1", false},
        {"5.0.0.1 sha256=" + kSha + " file=../a.deb", 1, "5.0.0.1", false},
        {"5.0.0.1 sha256=" + kSha + " file=a.deb file=b.deb", 1, "5.0.0.1", false},
        {"<html><body>Not Found</body></html>", 1, "<html><", false},
    };
    for (const auto& c : cases) {
        const auto lines = ParseVersionFile(c.bytes);
        ASSERT_EQ(lines.size(), c.lines) << c.bytes;
        // An empty file gives no lines, so there is no first element to look at.
        if (c.lines == 0)
            continue;
        EXPECT_EQ(lines[0].version, c.version1) << c.bytes;
        EXPECT_EQ(lines[0].OffersDownload(), c.offers1) << c.bytes;
    }
    // Checksums are kept in lower case, so that one published in capitals can be compared with a
    // computed one as plain text.
    const auto upper = ParseVersionFile("5.0.0.1 sha256=" + bigSha + " file=a.deb");
    EXPECT_EQ(upper[0].sha256, std::string(64, 'a'));
}

TEST(UpdateRules, VersionFileIsCutAtItsLimit) {
    // The filler is three bytes short of the limit. The line break takes one of them, which leaves
    // two for the second line: "5.".
    std::string bytes(kVersionFileLimit - 3, 'x');
    bytes += "\n" + Offer("5.0.0.1");
    const auto lines = ParseVersionFile(bytes);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].version, "5.");
    // The line that was cut has lost its fields, so a file that is too long cannot yield half an
    // offer.
    EXPECT_FALSE(lines[1].OffersDownload());
}

TEST(UpdateRules, ClassifyCheck) {
    const std::string plain6 = "6.0.0.0";
    const struct {
        std::vector<std::string> lines;
        const char* installed;
        int result;
        const char* shown;  // "" when none is shown
        // Set when a newer version has a file name that is refused. For a version that is already
        // installed the name does not matter, and the result is simply current.
        bool fileRefused = false;
    } cases[] = {
        // The four listed cases.
        {{Offer("5.0.0.1")}, "5.0.0.0", UPDATE_CHECK_NEWER, "5.0.0.1"},
        {{Offer("5.0.0.1"), plain6}, "5.0.0.0", UPDATE_CHECK_NEWER_AND_MAJOR, "5.0.0.1"},
        {{Offer("5.0.0.1"), plain6}, "5.0.0.1", UPDATE_CHECK_NEW_MAJOR, "5.0.0.1"},
        {{Offer("5.0.0.1"), Offer("5.0.0.2")}, "5.0.0.1", UPDATE_CHECK_NEWER, "5.0.0.2"},
        // Equal, older, unreadable.
        {{Offer("5.0.0.0")}, "5.0.0.0", UPDATE_CHECK_CURRENT, ""},
        {{Offer("4.9.0.0")}, "5.0.0.0", UPDATE_CHECK_CURRENT, ""},
        {{"5.a.0.1"}, "5.0.0.0", UPDATE_CHECK_BAD_LIST, ""},
        {{}, "5.0.0.0", UPDATE_CHECK_BAD_LIST, ""},
        {{"5.0.0.1"}, "5.0.0.0", UPDATE_CHECK_BAD_LIST, ""},
        // A second line that is older keeps the first, without a major release.
        {{Offer("5.0.0.1"), "4.0.0.0"}, "5.0.0.0", UPDATE_CHECK_NEWER, "5.0.0.1"},
        {{Offer("5.0.0.1"), "5.0.0.0"}, "5.0.0.0", UPDATE_CHECK_NEWER, "5.0.0.1"},
        {{Offer("5.0.0.1"), "x.0.0.0"}, "5.0.0.0", UPDATE_CHECK_NEWER, "5.0.0.1"},
        {{Offer("5.0.0.1"), Offer("5.0.0.2")}, "5.0.0.0", UPDATE_CHECK_NEWER, "5.0.0.2"},
        // The first line does not offer anything newer.
        {{"5.a.0.1", Offer("5.0.0.2")}, "5.0.0.0", UPDATE_CHECK_BAD_LIST, ""},
        {{plain6, "5.0.0.0"}, "5.0.0.0", UPDATE_CHECK_NEW_MAJOR, "6.0.0.0"},
        {{plain6, "4.0.0.0"}, "5.0.0.0", UPDATE_CHECK_NEW_MAJOR, "6.0.0.0"},
        {{plain6, "7.0.0.0"}, "5.0.0.0", UPDATE_CHECK_NEW_MAJOR, "6.0.0.0"},
        {{plain6, "x"}, "5.0.0.0", UPDATE_CHECK_BAD_LIST, ""},
        {{"5.0.0.0", Offer("5.0.0.3")}, "5.0.0.0", UPDATE_CHECK_NEWER, "5.0.0.3"},
        {{"4.0.0.0", plain6}, "5.0.0.0", UPDATE_CHECK_NEW_MAJOR, "4.0.0.0"},
        {{"4.0.0.0", "5.0.0.0"}, "5.0.0.0", UPDATE_CHECK_CURRENT, ""},
        {{"4.0.0.0", "5.a"}, "5.0.0.0", UPDATE_CHECK_BAD_LIST, ""},
        // An offer without its fields cannot be downloaded.
        {{"5.0.0.1 file=a.deb", plain6}, "5.0.0.0", UPDATE_CHECK_BAD_LIST, ""},
        // A download whose name is refused says so, not that the list is unreadable.
        {{"5.0.0.1 sha256=" + std::string(64, 'a') + " file=../a.deb"},
         "5.0.0.0",
         UPDATE_CHECK_BAD_LIST,
         "",
         true},
        {{"5.0.0.0 sha256=" + std::string(64, 'a') + " file=../a.deb"},
         "5.0.0.0",
         UPDATE_CHECK_CURRENT,
         ""},
    };
    for (const auto& c : cases) {
        // The lines are joined and parsed as a real version file would be, so the cases also
        // depend on the field rules. No lines make an empty file, which counts as a bad list.
        std::string bytes;
        for (const auto& line : c.lines)
            bytes += line + "\n";
        const CheckOutcome outcome = ClassifyCheck(ParseVersionFile(bytes), c.installed);
        EXPECT_EQ(outcome.result, c.result) << bytes << "installed " << c.installed;
        // Nothing shown is compared as an empty text, because shown may be unset.
        EXPECT_EQ(outcome.shown ? outcome.shown->version : std::string(), c.shown) << bytes;
        EXPECT_EQ(outcome.fileRefused, c.fileRefused) << bytes;
    }
}

// A plain name has 1 to 64 characters, does not start with a dot, and holds ASCII letters, digits
// and a few signs such as the dot, hyphen, underscore and plus. Since a slash is refused, a name
// taken from the server cannot lead out of the download folder.
TEST(UpdateRules, PlainNames) {
    const struct {
        std::string name;
        bool plain;
    } cases[] = {{"velmarq", true},
                 {"velmarq-5.0.0.1_amd64+b1.deb", true},
                 {"", false},
                 {".hidden", false},
                 {"a/b", false},
                 {"..", false},
                 {"a b", false},
                 {std::string(64, 'a'), true},
                 {std::string(65, 'a'), false},
                 {"caf\xc3\xa9", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsPlainName(c.name), c.plain) << c.name;
}

// Plain http is accepted for this computer alone; other hosts need https. The address may have a
// port and a single closing slash, which is dropped so that paths can be appended. A path, query,
// fragment or user name gets the whole address refused, not trimmed.
TEST(UpdateRules, UpdateServerRoot) {
    const struct {
        const char* text;
        const char* root;  // "" when refused
    } cases[] = {
        {"https://updates.example.com", "https://updates.example.com"},
        {"https://updates.example.com/", "https://updates.example.com"},
        {"https://updates.example.com:8443", "https://updates.example.com:8443"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost:8080", "http://localhost:8080"},
        {"http://[::1]:8080", "http://[::1]:8080"},
        {"http://updates.example.com", ""},
        {"https://updates.example.com/upgrade", ""},
        {"https://updates.example.com/?x=1", ""},
        {"https://updates.example.com/#top", ""},
        {"https://user@updates.example.com", ""},
        {"ftp://updates.example.com", ""},
        {"file:///etc/passwd", ""},
        {"", ""},
        {"updates.example.com", ""},
    };
    for (const auto& c : cases) {
        const auto root = UpdateServerRoot(QString::fromLatin1(c.text));
        // A refused address comes back as no value, which the table writes as an empty text.
        EXPECT_EQ(root ? root->toString() : QString(), QString::fromLatin1(c.root)) << c.text;
    }
}

TEST(UpdateRules, DownloadTexts) {
    // Units step by 1024: 1536 bytes are 1.50 KB and 5000 bytes are 4.88 KB. Anything below 1024
    // stays in whole bytes without decimals.
    EXPECT_EQ(ElapsedText(3, 1536, 3072), "3 sec (1.50 KB of 3.00 KB copied)");
    EXPECT_EQ(ElapsedText(0, 65536, 10485760), "0 sec (64.00 KB of 10.00 MB copied)");
    // A total of -1 stands for an unknown length, and the text then leaves out the total. A total
    // of 0 is treated the same way, as the case with 1023 bytes shows.
    EXPECT_EQ(ElapsedText(4, 5000, -1), "4.88 KB in 4 sec");
    EXPECT_EQ(ElapsedText(5, 470958080, -1), "449.14 MB in 5 sec");
    EXPECT_EQ(ElapsedText(0, 1023, 0), "1023 bytes in 0 sec");
    EXPECT_EQ(RateText(3072, 2), "1.50 KB/sec");
    // Zero seconds must not divide: 512 bytes are then told as 512 bytes a second. With two
    // seconds, 3072 bytes give 1536 a second, or 1.50 KB.
    EXPECT_EQ(RateText(512, 0), "512 bytes/sec");
    // The value goes in as it is, even with a "%s" of its own.
    EXPECT_EQ(SourceText("a%s.deb", "host"), "a%s.deb from host");
    EXPECT_EQ(NewUpdateText("5.0.0.1"),
              "A new update 5.0.0.1 is available. Click Next to proceed further.");
}

}  // namespace
}  // namespace velmarq::update

namespace velmarq::update {
namespace {

// First the network library's errors are sorted into the updater's own failures, then each failure
// is turned into a text. Errors that mean an answer with a bad status share one failure, and the
// status number is put into the text later.
TEST(TransferFailureTest, EachFailureIsToldInItsOwnWords) {
    const struct {
        QNetworkReply::NetworkError error;
        TransferFailure failure;
    } replies[] = {
        {QNetworkReply::NoError, TransferFailure::kNone},
        {QNetworkReply::InsecureRedirectError, TransferFailure::kRedirected},
        {QNetworkReply::TooManyRedirectsError, TransferFailure::kRedirected},
        {QNetworkReply::OperationCanceledError, TransferFailure::kTimedOut},
        {QNetworkReply::SslHandshakeFailedError, TransferFailure::kUntrusted},
        {QNetworkReply::RemoteHostClosedError, TransferFailure::kCutShort},
        {QNetworkReply::ContentNotFoundError, TransferFailure::kHttpStatus},
        {QNetworkReply::InternalServerError, TransferFailure::kHttpStatus},
        {QNetworkReply::ConnectionRefusedError, TransferFailure::kUnreachable},
        {QNetworkReply::HostNotFoundError, TransferFailure::kUnreachable},
    };
    // A cancelled reply counts as timed out, so a Cancel by the user has to be told apart before
    // this mapping is used.
    for (const auto& c : replies)
        EXPECT_EQ(FailureOfReply(c.error), c.failure) << c.error;

    // This text serves as the general one for a server that cannot be reached; the loop below
    // makes sure that more specific failures do not fall back to it.
    const QString unreachable = app::ResText(172);
    EXPECT_TRUE(FailureText(TransferFailure::kNone).isEmpty());
    EXPECT_EQ(FailureText(TransferFailure::kNoServer), "No update server is set.");
    // A redirect of the version file or of the download alike.
    EXPECT_EQ(FailureText(TransferFailure::kRedirected),
              "The server answered from another address, which the updater does not follow.");
    EXPECT_EQ(FailureText(TransferFailure::kTooLarge), "The download was larger than allowed.");
    EXPECT_EQ(FailureText(TransferFailure::kHttpStatus, 503),
              "The server answered with error 503.");
    EXPECT_EQ(FailureText(TransferFailure::kUnreachable), unreachable);
    // Every other failure has words of its own.
    for (const TransferFailure failure :
         {TransferFailure::kBadServer, TransferFailure::kBadName, TransferFailure::kRefusedFile,
          TransferFailure::kCutShort, TransferFailure::kTimedOut, TransferFailure::kUntrusted,
          TransferFailure::kNotWritten}) {
        // A new failure without a text of its own would show up here once it is added to the list
        // above.
        EXPECT_FALSE(FailureText(failure).isEmpty());
        EXPECT_NE(FailureText(failure), unreachable);
    }
}

}  // namespace
}  // namespace velmarq::update

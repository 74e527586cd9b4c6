// Mail of real sample files saved as files, one a mail, through both scans and in each of the four
// formats: the files the save makes (one per listed mail, all inside the dated folder, in folders
// that mirror the mailbox, no other file left), and what independent readers find in each file
// compared with the mail decoded from the source: olefile and msgconvert for MSG, Python's email
// package for EML and for msgconvert's conversions, our RTF reader for RTF, the text for HTML.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "pst/item/decoded_item.h"
#include "store/mail_file/html_file_writer.h"
#include "store/model/utf.h"
#include "store/rtf/rtf_reader.h"
#include "tests/engine/save/saved_file_readers.h"
#include "tests/engine/save/saved_mails.h"
#include "tests/support/fixtures.h"
#include "tests/support/sha256.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMessageClassId = "00020D0B-0000-0000-C000-000000000046";
constexpr std::string_view kRecipientStorage = "__recip_version1.0_#";
constexpr std::string_view kAttachmentStorage = "__attach_version1.0_#";
constexpr std::string_view kEmbeddedStorage = "__substg1.0_3701000D";

// The recipients the writers keep: rows of type To, Cc or Bcc with a name or an address.
std::vector<SeenRecipient> storedRecipients(const SeenItem& seen) {
    std::vector<SeenRecipient> out;
    for (const SeenRecipient& r : seen.recipients)
        if (r.type >= 1 && r.type <= 3 && !(r.name.empty() && r.address.empty()))
            out.push_back(r);
    return out;
}

std::multiset<std::string> attachmentHashes(const SeenItem& seen) {
    std::multiset<std::string> out;
    for (const SeenAttachment& a : seen.attachments)
        out.insert(a.sha256);
    return out;
}

std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

std::optional<std::size_t> afterBodyTag(std::string_view html) {
    const std::string upper = store::utf::asciiUpper(html);
    for (std::size_t at = upper.find("<BODY"); at != std::string::npos;
         at = upper.find("<BODY", at + 1)) {
        const char next = at + 5 < upper.size() ? upper[at + 5] : '>';
        if (next != '>' && next != ' ' && next != '\t' && next != '\r' && next != '\n')
            continue;
        const std::size_t end = upper.find('>', at);
        return end == std::string::npos ? upper.size() : end + 1;
    }
    return std::nullopt;
}

// The text of an HTML document from its <body> on (the whole text without one): tags removed,
// white space collapsed.
std::string visibleText(std::string_view html) {
    html.remove_prefix(afterBodyTag(html).value_or(0));
    std::string text;
    bool inTag = false;
    for (const char c : html) {
        if (c == '<')
            inTag = true;
        if (!inTag)
            text += c;
        else
            text += ' ';
        if (c == '>')
            inTag = false;
    }
    return collapsed(text);
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void expectContains(const SavedMail& mail, std::string_view what, const std::string& text,
                    const std::string& part) {
    if (text.find(part) == std::string::npos)
        ADD_FAILURE() << describe(mail) << "\n"
                      << what << " lacks\n  [" << part << "]\nin\n  [" << text.substr(0, 2000)
                      << "]";
}

// ---- MSG ----

// The storages of a kind at the top of the listing, each with the streams below it (paths
// relative to the storage).
using Storages = std::map<std::string, std::map<std::string, std::string>>;

Storages storagesOf(const std::map<std::string, std::string>& entries, std::string_view kind) {
    Storages out;
    for (const auto& [path, value] : entries) {
        const std::size_t slash = path.find('/');
        if (slash == std::string::npos || !path.starts_with(kind))
            continue;
        out[path.substr(0, slash)][path.substr(slash + 1)] = value;
    }
    return out;
}

std::optional<std::string> textAt(const MsgListing& listing, const std::string& path) {
    const auto it = listing.texts.find(path);
    return it == listing.texts.end() ? std::nullopt : std::optional(it->second);
}

void expectMsgText(const SavedMail& mail, const MsgListing& listing,
                   const std::vector<std::string>& paths, const std::optional<std::string>& value) {
    if (!holdsText(value))
        return;
    for (const std::string& path : paths)
        if (textAt(listing, path) == value)
            return;
    ADD_FAILURE() << describe(mail) << "\nno stream of " << paths.front() << " holds \"" << *value
                  << "\"";
}

void checkMsgListing(const SavedMail& mail, const MsgListing& listing) {
    ASSERT_TRUE(listing.error.empty()) << describe(mail) << "\n" << listing.error;
    EXPECT_EQ(listing.rootClassId, kMessageClassId) << describe(mail);
    EXPECT_TRUE(listing.streams.contains("__properties_version1.0")) << describe(mail);
    expectMsgText(mail, listing, {"__substg1.0_0037001F"}, subjectOf(mail.item));
    const Sender sender = senderOf(mail.item);
    expectMsgText(mail, listing, {"__substg1.0_0C1A001F", "__substg1.0_0042001F"}, sender.name);
    expectMsgText(mail, listing, {"__substg1.0_0C1F001F", "__substg1.0_0065001F"}, sender.address);
    if (const pst::MessagePropertyRecord* m = mail.item.pMessage.get()) {
        expectMsgText(mail, listing, {"__substg1.0_5D01001F"}, m->pszSenderSmtpAddress);
        expectMsgText(mail, listing, {"__substg1.0_5D02001F"}, m->pszSentRepresentingSmtpAddress);
    }

    const std::vector<SeenRecipient> recipients = storedRecipients(*mail.seen);
    const Storages recipStorages = storagesOf(listing.streams, kRecipientStorage);
    EXPECT_EQ(recipStorages.size(), recipients.size()) << describe(mail);
    std::multiset<std::string> names;
    for (const auto& [storage, streams] : recipStorages)
        names.insert(textAt(listing, storage + "/__substg1.0_3001001F").value_or(""));
    for (const SeenRecipient& r : recipients)
        if (!r.name.empty()) {
            EXPECT_TRUE(names.contains(r.name)) << describe(mail) << "\nrecipient " << r.name;
        }

    if (!mail.leftOut.empty())
        return;  // written in part: its report says what it lacks
    const Storages attachStorages = storagesOf(listing.streams, kAttachmentStorage);
    EXPECT_EQ(attachStorages.size(), mail.seen->attachments.size() + mail.seen->embedded.size())
        << describe(mail);
    std::multiset<std::string> data;
    std::multiset<std::string> nestedSubjects;
    for (const auto& [storage, streams] : attachStorages) {
        if (const auto it = streams.find("__substg1.0_37010102"); it != streams.end())
            data.insert(it->second);
        if (streams.contains(std::string(kEmbeddedStorage) + "/__properties_version1.0"))
            nestedSubjects.insert(textAt(listing, storage + "/" + std::string(kEmbeddedStorage) +
                                                      "/__substg1.0_0037001F")
                                      .value_or(""));
    }
    EXPECT_EQ(data, attachmentHashes(*mail.seen)) << describe(mail);
    std::multiset<std::string> embeddedSubjects;
    for (const SeenItem& e : mail.seen->embedded)
        embeddedSubjects.insert(e.subject);
    EXPECT_EQ(nestedSubjects, embeddedSubjects) << describe(mail);
}

// ---- MIME, as Python's email package reads it ----

bool topLevel(const std::string& path) {
    return path.find(".m") == std::string::npos;
}

void expectNoDefects(const SavedMail& mail, const EmlFacts& facts) {
    for (const EmlFact& fact : facts.facts)
        if (fact.key == "defects")
            ADD_FAILURE() << describe(mail) << "\n"
                          << fact.path << " has " << fact.value << " defect(s)";
}

// A message of a message/rfc822 part of the top message: "m.2.m".
bool nestedOnce(const std::string& path) {
    return path.ends_with(".m") && topLevel(path.substr(0, path.size() - 2));
}

// Every attachment's bytes are a leaf of the top message; one message/rfc822 part per
// embedded message, with its subject.
void expectMimeAttachments(const SavedMail& mail, const EmlFacts& facts, bool embedded) {
    if (!mail.leftOut.empty())
        return;  // written in part: its report says what it lacks
    std::multiset<std::string> leaves;
    std::size_t messages = 0;
    std::multiset<std::string> nestedSubjects;
    for (const EmlFact& fact : facts.facts) {
        if (fact.key == "Subject" && nestedOnce(fact.path))
            nestedSubjects.insert(fact.value);
        if (!topLevel(fact.path))
            continue;
        if (fact.key == "sha256")
            leaves.insert(fact.value);
        if (fact.key == "type" && fact.value == "message/rfc822")
            ++messages;
    }
    for (const std::string& hash : attachmentHashes(*mail.seen))
        if (leaves.count(hash) < attachmentHashes(*mail.seen).count(hash))
            ADD_FAILURE() << describe(mail) << "\nno part holds the attachment " << hash;
    if (!embedded)
        return;
    EXPECT_EQ(messages, mail.seen->embedded.size()) << describe(mail);
    std::multiset<std::string> subjects;
    for (const SeenItem& e : mail.seen->embedded)
        if (!e.subject.empty())
            subjects.insert(collapsed(e.subject));
    EXPECT_EQ(nestedSubjects, subjects) << describe(mail);
}

// msgconvert keeps the subject as it is; our writer too, blanks at the ends included, but for
// line breaks and other control characters, which it makes blanks or drops: such a subject is
// compared with its runs of white space as one blank.
void expectMimeSubject(const SavedMail& mail, const EmlFacts& facts, bool ours) {
    const auto subject = subjectOf(mail.item);
    if (!holdsText(subject))
        return;
    const bool plain = std::none_of(subject->begin(), subject->end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if (!ours || !plain) {
        const std::string expected = ours ? collapsed(*subject) : *subject;
        EXPECT_EQ(facts.values("m", "Subject"), std::vector{expected}) << describe(mail);
        return;
    }
    const auto text = facts.values("m", "subject-text");
    EXPECT_TRUE(text.size() == 1 && JsonStringText(text.front()) == *subject)
        << describe(mail) << "\nsubject " << (text.empty() ? "(none)" : text.front());
}

bool isSmtpType(const std::optional<std::string>& type) {
    return !type || type->empty() || store::utf::equalsIgnoreAsciiCase(*type, "SMTP");
}

// The internet address a mailbox is written with: its stored address of type SMTP, else the SMTP
// address stored beside another type.
std::optional<std::string> internetAddressOf(const std::optional<std::string>& type,
                                             const std::optional<std::string>& address,
                                             const std::optional<std::string>& smtp) {
    if (isSmtpType(type) && address && address->find('@') != std::string::npos)
        return address;
    if (smtp && smtp->find('@') != std::string::npos)
        return smtp;
    return std::nullopt;
}

// The sender: never a group; an Exchange mailbox by its stored SMTP address. Importance,
// priority and sensitivity other than the defaults in their headers; ids as stored.
void expectMimeMailbox(const SavedMail& mail, const EmlFacts& facts) {
    const pst::MessagePropertyRecord* m = mail.item.pMessage.get();
    if (!m)
        return;
    const auto from = facts.values("m", "From");
    for (const std::string& value : from)
        EXPECT_FALSE(value.ends_with(":;")) << describe(mail) << "\nFrom is a group: " << value;
    auto address =
        internetAddressOf(m->pszSentRepresentingAddrType, m->pszSentRepresentingEmailAddress,
                          m->pszSentRepresentingSmtpAddress);
    if (!address)
        address = internetAddressOf(m->pszSenderAddrType, m->pszSenderEmailAddress,
                                    m->pszSenderSmtpAddress);
    if (address && address->find_first_of(" <>,;:\"") == std::string::npos) {
        EXPECT_TRUE(!from.empty() && from.front().find("<" + *address + ">") != std::string::npos)
            << describe(mail) << "\nFrom lacks " << *address;
    }
    const std::vector<std::string> none;
    const auto importance = m->nImportance.value_or(1);
    EXPECT_EQ(facts.values("m", "Importance"), importance == 2   ? std::vector<std::string>{"high"}
                                               : importance == 0 ? std::vector<std::string>{"low"}
                                                                 : none)
        << describe(mail);
    const auto sensitivity = m->nSensitivity.value_or(0);
    static const char* const kSensitivities[] = {"Personal", "Private", "Company-Confidential"};
    EXPECT_EQ(facts.values("m", "Sensitivity"),
              sensitivity >= 1 && sensitivity <= 3
                  ? std::vector<std::string>{kSensitivities[sensitivity - 1]}
                  : none)
        << describe(mail);
    const std::string id = m->pszInternetMessageId.value_or("");
    if (std::count(id.begin(), id.end(), '@') > 1 && id.front() == '<' && id.back() == '>' &&
        id.find_first_of(" \t\r\n\"") == std::string::npos) {
        EXPECT_EQ(facts.values("m", "message-id-text"), std::vector{id}) << describe(mail);
    }
}

// A stand-in body (0x6619) beside an RTF or HTML body is a preview of it: plain text with its
// links written out in angle brackets, cut after some 255 characters. The files take their text
// from the whole body instead, so they must hold the preview's words, less its links and its
// last word, which may be cut.
std::size_t characters(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

bool bodyIsStandIn(const pst::DecodedItem& item) {
    return item.pMessage && item.pMessage->bBodyIsFallback &&
           (hasHtmlBody(item) || rtfBodyOf(item));
}

std::string previewWords(const std::string& preview) {
    std::string words;
    int depth = 0;
    for (const char c : preview) {
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (depth == 0)
            words += c;
    }
    words = collapsed(words);
    const auto lastBlank = words.rfind(' ');
    return lastBlank == std::string::npos ? std::string() : words.substr(0, lastBlank);
}

// The text holds the preview's words and, where the preview was cut, more than the preview.
bool holdsMoreThanThePreview(const std::string& text, const std::string& preview) {
    constexpr std::size_t kPreviewCut = 255;
    const std::string whole = collapsed(text);
    if (whole.find(previewWords(preview)) == std::string::npos)
        return false;
    return characters(preview) < kPreviewCut || whole.size() > collapsed(preview).size();
}

void checkEmlFacts(const SavedMail& mail, const EmlFacts& facts) {
    ASSERT_TRUE(facts.error.empty()) << describe(mail) << "\n" << facts.error;
    expectNoDefects(mail, facts);
    expectMimeSubject(mail, facts, true);
    const Sender sender = senderOf(mail.item);
    if (sender.address && sender.address->find('@') != std::string::npos) {
        const auto from = facts.values("m", "From");
        EXPECT_TRUE(!from.empty() && from.front().find(*sender.address) != std::string::npos)
            << describe(mail) << "\nFrom lacks " << *sender.address;
    }
    expectMimeMailbox(mail, facts);
    for (const SeenRecipient& r : storedRecipients(*mail.seen)) {
        if (r.type == 3 || r.name.empty())
            continue;
        const auto header = facts.values("m", r.type == 1 ? "To" : "Cc");
        EXPECT_TRUE(!header.empty() && header.front().find(r.name) != std::string::npos)
            << describe(mail) << "\nrecipient " << r.name;
    }
    if (mail.item.pMessage && holdsText(mail.item.pMessage->pszBody)) {
        const std::string body = withoutCarriageReturns(*mail.item.pMessage->pszBody);
        const bool standIn = bodyIsStandIn(mail.item);
        bool found = false;
        for (const EmlFact& fact : facts.facts)
            if (topLevel(fact.path) && fact.key == "text" &&
                facts.values(fact.path, "type") == std::vector<std::string>{"text/plain"} &&
                facts.values(fact.path, "disposition").empty()) {
                const std::string text = JsonStringText(fact.value).value_or("");
                found =
                    found || (standIn ? holdsMoreThanThePreview(text, *mail.item.pMessage->pszBody)
                                      : text == body);
            }
        EXPECT_TRUE(found) << describe(mail) << "\nno text/plain part "
                           << (standIn ? "holds the whole body" : "equals the body");
    }
    expectMimeAttachments(mail, facts, true);
}

// msgconvert takes the headers from the transport headers when there are any, and writes text
// in a form of its own otherwise: only plain ASCII subjects are compared.
void checkConvertedFacts(const SavedMail& mail, const EmlFacts& facts) {
    ASSERT_TRUE(facts.error.empty()) << describe(mail) << "\n" << facts.error;
    const pst::MessagePropertyRecord* m = mail.item.pMessage.get();
    const auto subject = subjectOf(mail.item);
    if (m && !m->pszTransportMessageHeaders && subject && store::utf::isAscii(*subject))
        expectMimeSubject(mail, facts, false);
    expectMimeAttachments(mail, facts, false);
}

// ---- the checks of each format ----

std::vector<fs::path> filesOf(const std::vector<SavedMail>& mails) {
    std::vector<fs::path> out;
    for (const SavedMail& mail : mails)
        out.push_back(mail.file);
    return out;
}

void checkMsgFiles(const std::vector<SavedMail>& mails, const fs::path& work) {
    const std::vector<MsgListing> listings = ListMsgFiles(filesOf(mails), work / "olefile");
    ASSERT_EQ(listings.size(), mails.size());
    for (std::size_t i = 0; i < mails.size(); ++i)
        checkMsgListing(mails[i], listings[i]);
    const MsgconvertRun converted = ConvertWithMsgconvert(filesOf(mails), work / "msgconvert");
    for (const std::string& failure : converted.failures)
        ADD_FAILURE() << "msgconvert fails on " << failure;
    std::vector<fs::path> emls;
    std::vector<const SavedMail*> of;
    for (std::size_t i = 0; i < mails.size(); ++i)
        if (converted.converted[i]) {
            emls.push_back(*converted.converted[i]);
            of.push_back(&mails[i]);
        }
    const std::vector<EmlFacts> facts = ReadEmlFiles(emls, work / "converted");
    ASSERT_EQ(facts.size(), emls.size());
    for (std::size_t i = 0; i < emls.size(); ++i)
        checkConvertedFacts(*of[i], facts[i]);
}

void checkEmlFiles(const std::vector<SavedMail>& mails, const fs::path& work) {
    const std::vector<EmlFacts> facts = ReadEmlFiles(filesOf(mails), work / "email");
    ASSERT_EQ(facts.size(), mails.size());
    for (std::size_t i = 0; i < mails.size(); ++i)
        checkEmlFacts(mails[i], facts[i]);
    // Each encoded word and file name section decodes on its own, as some readers decode them.
    const std::vector<std::vector<std::string>> notWhole =
        WordsNotWholeIn(filesOf(mails), work / "words");
    ASSERT_EQ(notWhole.size(), mails.size());
    for (std::size_t i = 0; i < mails.size(); ++i)
        for (const std::string& found : notWhole[i])
            ADD_FAILURE() << describe(mails[i]) << "\n" << found;
}

// The header block's lines as the text of an RTF or HTML file shows them.
void expectHeaderBlock(const SavedMail& mail, std::string_view format, const std::string& text) {
    const store::HeaderLabels labels;
    const Sender sender = senderOf(mail.item);
    if (holdsText(sender.name) || holdsText(sender.address))
        expectContains(mail, format, text,
                       labels.from + ": " +
                           collapsed(holdsText(sender.name) ? *sender.name : *sender.address));
    if (const auto subject = subjectOf(mail.item); holdsText(subject))
        expectContains(mail, format, text, labels.subject + ": " + collapsed(*subject));
    if (!mail.leftOut.empty())
        return;  // written in part: its report says what it lacks
    if (!mail.seen->attachments.empty())
        expectContains(mail, format, text, labels.attachment + ": ");
    for (const SeenAttachment& a : mail.seen->attachments)
        expectContains(mail, format, text, collapsed(a.name));
}

void checkRtfFiles(const std::vector<SavedMail>& mails, const fs::path&) {
    for (const SavedMail& mail : mails) {
        const std::string content = readText(mail.file);
        EXPECT_TRUE(content.starts_with("{\\rtf1")) << describe(mail);
        const store::RtfContent read = store::readRtf(content);
        const std::string text = collapsed(read.text);
        // Encapsulated HTML carries the block as HTML tags.
        expectHeaderBlock(mail, "RTF",
                          read.kind == store::RtfContentKind::Html ? visibleText(read.text) : text);
        if (const auto rtf = rtfBodyOf(mail.item)) {
            EXPECT_EQ(read.kind, rtf->kind) << describe(mail);
            // Encapsulated HTML gets the block after its <body>: the text that follows is
            // compared.
            if (rtf->kind == store::RtfContentKind::Html)
                expectContains(mail, "RTF", visibleText(read.text), visibleText(rtf->text));
            else
                expectContains(mail, "RTF", text, collapsed(rtf->text));
        } else if (mail.item.pMessage && holdsText(mail.item.pMessage->pszBody)) {
            expectContains(mail, "RTF", text,
                           bodyIsStandIn(mail.item) ? previewWords(*mail.item.pMessage->pszBody)
                                                    : collapsed(*mail.item.pMessage->pszBody));
        }
    }
}

bool declaresUtf8(const std::string& html) {
    const std::string upper = store::utf::asciiUpper(html);
    return upper.find("<META CHARSET=\"UTF-8\">") != std::string::npos ||
           upper.find("CHARSET=UTF-8") != std::string::npos;
}

void checkHtmlFiles(const std::vector<SavedMail>& mails, const fs::path&) {
    for (const SavedMail& mail : mails) {
        const std::string content = readText(mail.file);
        EXPECT_EQ(store::utf::sanitize(content), content) << describe(mail) << "\nnot UTF-8";
        EXPECT_TRUE(declaresUtf8(content)) << describe(mail);
        // A body stored as a fragment, without a <body> tag, is kept as one: the block opens
        // the file, after the declaration. A whole document whose <body> tag a damaged file
        // lost is kept as it is, after the block: it declares its character set itself.
        const std::optional<std::size_t> body = afterBodyTag(content);
        const std::string afterBody = collapsed(content.substr(body.value_or(0), 40));
        const std::size_t blockEnd = content.find("</div>");
        const bool declaresItself =
            !body && blockEnd != std::string::npos && declaresUtf8(content.substr(blockEnd));
        EXPECT_TRUE(afterBody.starts_with(
            body || declaresItself ? "<div>" : "<meta charset=\"utf-8\"> <div>"))
            << describe(mail) << "\nafter <body>: " << afterBody;
        const std::string text = visibleText(content);
        expectHeaderBlock(mail, "HTML", text);
        const std::optional<store::RtfContent> rtf = rtfBodyOf(mail.item);
        if (hasHtmlBody(mail.item))
            expectContains(mail, "HTML", text, visibleText(htmlBodyOf(mail.item)));
        else if (rtf && rtf->kind == store::RtfContentKind::Html)
            expectContains(mail, "HTML", text, visibleText(rtf->text));
        else if (mail.item.pMessage && holdsText(mail.item.pMessage->pszBody))
            expectContains(mail, "HTML", text,
                           collapsed(store::htmlEscaped(*mail.item.pMessage->pszBody)));
    }
}

using FormatCheck = void (*)(const std::vector<SavedMail>&, const fs::path&);

struct Format {
    SaveFormat format;
    std::string_view name;
    std::string_view extension;
    FormatCheck check;
};

const std::vector<Format> kFormats = {
    {SAVE_ALL_MSG, "Msg", ".msg", checkMsgFiles},
    {SAVE_ALL_EML, "Eml", ".eml", checkEmlFiles},
    {SAVE_ALL_RTF, "Rtf", ".rtf", checkRtfFiles},
    {SAVE_ALL_HTML, "Html", ".html", checkHtmlFiles},
};

// ---- the save of each file, scan and format ----

struct FileCase {
    std::string fixture;
    bool advance = false;
    Format format;
};

std::ostream& operator<<(std::ostream& os, const FileCase& c) {
    return os << c.fixture << (c.advance ? " (Advance Scan)" : " (normal scan)") << " as "
              << c.format.name;
}

std::vector<FileCase> fileCases() {
    std::vector<FileCase> out;
    for (const std::string& fixture :
         velmarq::test::fixturePsts({"ansi", "unicode", "damaged", "flipped"}))
        for (const bool advance : {false, true})
            for (const Format& format : kFormats)
                out.push_back({fixture, advance, format});
    // The offline files of 4 KB pages through both scans. Their EML attachments are compared with
    // pffexport's by their own test.
    for (const std::string& fixture : velmarq::test::fixtureFiles({"4k"}, ".ost"))
        for (const bool advance : {false, true})
            for (const Format& format : kFormats)
                out.push_back({fixture, advance, format});
    return out;
}

std::string caseName(const ::testing::TestParamInfo<FileCase>& info) {
    return velmarq::test::testNameOf(info.param.fixture) +
           (info.param.advance ? "_Advance_" : "_Normal_") + std::string(info.param.format.name);
}

// Samples whose mails must show attachments and embedded messages, so that those checks are
// never passed by having nothing to check.
struct SampleHolds {
    std::string fixture;
    bool attachments = false;
    bool embedded = false;
};

const std::vector<SampleHolds> kSampleHolds = {
    {"ansi/pstsdk-sample2.pst", true, false},
    {"unicode/aspose-source-all-kinds.pst", true, true},
    {"unicode/iped-test_sample.pst", true, false},
    {"unicode/pstsdk-submessage.pst", false, true},
    {"unicode/ruby-msg-attachAndInline.pst", true, false},
    {"unicode/ruby-msg-msgInMsg.pst", true, true},
    {"4k/pst-extractor-outlook-com.ost", true, false},
};

void expectWhatTheSampleHolds(const std::string& fixture, const std::vector<SavedMail>& mails) {
    for (const SampleHolds& holds : kSampleHolds) {
        if (holds.fixture != fixture)
            continue;
        const auto any = [&](auto has) { return std::any_of(mails.begin(), mails.end(), has); };
        if (holds.attachments) {
            EXPECT_TRUE(any([](const SavedMail& m) { return !m.seen->attachments.empty(); }));
        }
        if (holds.embedded) {
            EXPECT_TRUE(any([](const SavedMail& m) { return !m.seen->embedded.empty(); }));
        }
    }
}

class SaveFilesReal : public ::testing::TestWithParam<FileCase> {};

INSTANTIATE_TEST_SUITE_P(Samples, SaveFilesReal, ::testing::ValuesIn(fileCases()), caseName);

TEST_P(SaveFilesReal, OneFilePerListedMailHoldingItsValues) {
    const FileCase& c = GetParam();
    SampleSave sample(c.fixture, c.advance);
    const std::vector<SavedMail> mails = sample.save(c.format.format, c.format.extension);
    c.format.check(mails, sample.work());
    expectWhatTheSampleHolds(c.fixture, mails);
    sample.keepWhenFailed();
}

// A mail of the offline file that stores no plain body, only an RTF one and the preview (0x6619)
// of its first 255 characters: its EML takes its text from the RTF, to the log's last line.
TEST(SaveFilesRealBody, AMailWithoutAPlainBodyTakesItsTextFromItsRtf) {
    for (const bool advance : {false, true}) {
        SCOPED_TRACE(advance ? "Advance Scan" : "normal scan");
        SampleSave sample("4k/pst-extractor-outlook-com.ost", advance);
        const std::vector<SavedMail> mails = sample.save(SAVE_ALL_EML, ".eml");
        const auto log = std::find_if(mails.begin(), mails.end(), [](const SavedMail& mail) {
            return subjectOf(mail.item).value_or("").starts_with("Synchronization Log");
        });
        ASSERT_NE(log, mails.end());
        ASSERT_TRUE(log->item.pMessage && log->item.pMessage->pszBody);
        EXPECT_TRUE(log->item.pMessage->bBodyIsFallback);
        const std::vector<EmlFacts> facts = ReadEmlFiles({log->file}, sample.work() / "email");
        ASSERT_EQ(facts.size(), 1u);
        std::string text;
        for (const EmlFact& fact : facts[0].facts)
            if (topLevel(fact.path) && fact.key == "text" &&
                facts[0].values(fact.path, "type") == std::vector<std::string>{"text/plain"})
                text = JsonStringText(fact.value).value_or("");
        EXPECT_NE(text.find("Could not connect to public folder server."), std::string::npos)
            << text;
        EXPECT_TRUE(collapsed(text).ends_with("13:41:51 Done")) << text;
        sample.keepWhenFailed();
    }
}

}  // namespace
}  // namespace velmarq::engine::test

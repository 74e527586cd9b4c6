// Writes a realistic test mailbox of about the given size (or with the given number of mails)
// through the store object model, the same from the same seed: nested folders; mail with plain,
// HTML and RTF bodies in several scripts and code pages, recipients, attachments of varied sizes
// (some large) and embedded messages; appointments, contacts, tasks, sticky notes, journal entries
// and distribution lists. Prints what it wrote, the speed and the peak memory.
//
//   velmarq_generate_mailbox --size GB [--mails N] [--layout unicode|ansi|4k]
//                            [--crypt none|permute|cyclic] [--seed N] [--big-attachment-mb N]
//                            OUT.pst
//
// With --mails, generation stops once N mails are written, whatever the size; the other kinds
// of item come in between as usual.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "store/model/guid.h"
#include "store/model/prop_tags.h"
#include "store/model/store_error.h"
#include "store/model/utf.h"
#include "store/pst/pst_session.h"
#include "tests/support/mail_items.h"

namespace {

using namespace velmarq::store;
namespace fs = std::filesystem;

constexpr PropTag PR_CLIENT_SUBMIT_TIME = 0x00390040;
constexpr PropTag PR_MESSAGE_DELIVERY_TIME = 0x0E060040;
constexpr PropTag PR_START_DATE = 0x00600040;
constexpr PropTag PR_END_DATE = 0x00610040;

// splitmix64: the same sequence on every platform, unlike the standard distributions.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : x_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (x_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    bool percent(unsigned p) { return below(100) < p; }
    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(N)];
    }

  private:
    std::uint64_t x_;
};

struct Script {
    const char* name;
    std::int32_t codePage;  // the one an HTML body in this script declares
    const char* charset;
    const char* subject;
    const char* paragraph;
};

const Script kScripts[] = {
    {"English", 1252, "windows-1252", "Quarterly report",
     "Dear team, the figures for the region are attached; please review them before Friday."},
    {"Deutsch", 1252, "windows-1252", "Überblick über das Angebot",
     "Sehr geehrte Damen und Herren, anbei die Übersicht. Mit freundlichen Grüßen, Jürgen."},
    {"Русский", 1251, "windows-1251", "Квартальный отчёт",
     "Здравствуйте! Направляю отчёт за квартал, прошу ознакомиться до пятницы."},
    {"Ελληνικά", 1253, "windows-1253", "Προσφορά για το έργο",
     "Καλημέρα σας, επισυνάπτω την προσφορά για το έργο. Ευχαριστώ πολύ."},
    {"日本語", 932, "shift_jis", "四半期報告について",
     "お疲れ様です。四半期の報告書を添付しますので、金曜日までにご確認ください。"},
    {"עברית", 1255, "windows-1255", "דוח רבעוני",
     "שלום רב, מצורף הדוח הרבעוני. אנא עיינו בו עד יום שישי. תודה."},
    {"中文", 936, "gb2312", "季度报告", "大家好，附件是本季度的报告，请在星期五之前查阅。谢谢。"},
    {"Mixed", 65001, "utf-8", "RE: Отчёт — 報告 — Überblick — דוח",
     "Привет, 你好, こんにちは, Γειά σου, שלום, Grüße aus München."},
};

struct Person {
    const char* name;
    const char* address;
};

const Person kPeople[] = {
    {"Ана Петрова", "ana@example.org"},
    {"Bob Smith", "bob@example.com"},
    {"山田 太郎", "taro@example.jp"},
    {"Chloé Martin", "chloe@example.fr"},
    {"Δημήτρης Παπαδόπουλος", "dimitris@example.gr"},
    {"דוד כהן", "david@example.co.il"},
    {"王小明", "xiaoming@example.cn"},
    {"Jürgen Müller", "juergen@example.de"},
    {"María José García", "mj@example.es"},
    {"Olusegun Adeyemi", "segun@example.ng"},
};

struct AttachmentFile {
    const char* name;
    std::size_t size;
    unsigned weight;  // relative frequency
};

// From a few kilobytes to tens of megabytes; the large ones are rare, as in real mail.
// The JPEG below, which contacts also take as their picture.
constexpr std::size_t kPictureFile = 3;
const AttachmentFile kAttachmentFiles[] = {
    {"notes.txt", 2 * 1024, 30},
    {"отчёт.docx", 17 * 1024, 25},
    {"見積書.xlsx", 60 * 1024, 20},
    {"photo.jpg", 150 * 1024, 20},
    {"Präsentation.pptx", 420 * 1024, 12},
    {"מסמך.pdf", 1200 * 1024, 8},
    {"archive.zip", 3 * 1024 * 1024, 4},
    {"video.mp4", 8 * 1024 * 1024, 2},
    {"backup 20MB.bin", 20 * 1024 * 1024, 1},
};

std::size_t pickAttachment(Rng& rng) {
    unsigned total = 0;
    for (const auto& f : kAttachmentFiles)
        total += f.weight;
    auto r = static_cast<unsigned>(rng.below(total));
    for (std::size_t i = 0; i < std::size(kAttachmentFiles); ++i) {
        if (r < kAttachmentFiles[i].weight)
            return i;
        r -= kAttachmentFiles[i].weight;
    }
    return 0;
}

// Non-ASCII characters as \uN? escapes, so that the RTF is plain ASCII in any code page.
std::string rtfEscape(std::string_view text) {
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = utf::decodeNext(text, pos);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x10000) {
            out += "\\u" + std::to_string(static_cast<std::int16_t>(c)) + "?";
        } else {
            const char32_t v = c - 0x10000;
            out += "\\u" + std::to_string(static_cast<std::int16_t>(0xD800 + (v >> 10))) + "?";
            out += "\\u" + std::to_string(static_cast<std::int16_t>(0xDC00 + (v & 0x3FF))) + "?";
        }
    }
    return out;
}

FileTime timeOf(std::uint64_t n, Rng& rng) {
    // A mailbox from 2015 on, roughly an item an hour.
    return FileTime::fromUnixSeconds(1'420'070'400 + static_cast<std::int64_t>(n) * 3600 +
                                     static_cast<std::int64_t>(rng.below(3600)));
}

struct Counts {
    std::uint64_t mail = 0, appointments = 0, contacts = 0, tasks = 0, notes = 0, journal = 0,
                  distLists = 0, embedded = 0, attachments = 0, attachmentBytes = 0;
    std::uint64_t items() const {
        return mail + appointments + contacts + tasks + notes + journal + distLists;
    }
};

class Generator {
  public:
    Generator(IMailSession& session, IMailStore& store, const fs::path& files, std::uint64_t seed)
        : session_(session), store_(store), rng_(seed) {
        for (std::size_t i = 0; i < std::size(kAttachmentFiles); ++i) {
            attachmentPaths_.push_back(files / ("a" + std::to_string(i)));
            const auto bytes =
                test::patternBytes(kAttachmentFiles[i].size, static_cast<std::uint32_t>(seed + i));
            std::ofstream(attachmentPaths_.back(), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            if (i == kPictureFile)
                picture_.assign(bytes.begin(), bytes.end());
        }
        buildFolders();
    }

    // Writes one item of a kind drawn at random; returns about how many bytes it added.
    std::uint64_t addOne() {
        const std::size_t r = rng_.below(100);
        if (r < 72)
            return addMail();
        if (r < 80)
            return addAppointment();
        if (r < 86)
            return addContact();
        if (r < 91)
            return addTask();
        if (r < 94)
            return addStickyNote();
        if (r < 97)
            return addJournal();
        return addDistList();
    }

    const Counts& counts() const { return counts_; }

    // One mail in the Inbox whose attachment is a file of that many bytes, written in pieces from
    // disk (the writer streams a file attachment): never held in memory.
    std::uint64_t addBigAttachmentMail(const fs::path& files, std::uint64_t size) {
        const fs::path path = files / "big";
        {
            std::ofstream file(path, std::ios::binary);
            Bytes chunk = test::patternBytes(std::size_t{1} << 20, 77);
            for (std::uint64_t left = size; left > 0;) {
                const std::uint64_t piece = std::min<std::uint64_t>(left, chunk.size());
                file.write(reinterpret_cast<const char*>(chunk.data()),
                           static_cast<std::streamsize>(piece));
                left -= piece;
                chunk[0] = static_cast<std::uint8_t>(chunk[0] + 1);  // no two pieces alike
            }
        }
        auto item = mailFolders_.front()->addItem("IPM.Note");
        item->set(ItemProperty::Subject, std::string("Large attachment"));
        item->set(ItemProperty::Body, std::string("The attachment is large."));
        item->attachments().addFile(path, "large.bin").save();
        item->save();
        fs::remove(path);
        ++counts_.mail;
        ++counts_.attachments;
        counts_.attachmentBytes += size;
        return size;
    }

  private:
    void buildFolders() {
        IMailFolder& top = store_.topFolder();
        IMailFolder& inbox = top.addFolder("Inbox", "IPF.Note");
        IMailFolder& projects = inbox.addFolder("Projects", "IPF.Note");
        IMailFolder& y2024 = projects.addFolder("2024", "IPF.Note");
        IMailFolder& sent = top.addFolder("Sent Items", "IPF.Note");
        IMailFolder& archive = top.addFolder("Archive", "IPF.Note");
        mailFolders_ = {&inbox,
                        &inbox,
                        &inbox,
                        &projects,
                        &y2024,
                        &y2024.addFolder("Q1 — Отчёты", "IPF.Note"),
                        &y2024.addFolder("Ελληνικά 日本語 עברית", "IPF.Note"),
                        &inbox.addFolder("Newsletters", "IPF.Note"),
                        &sent,
                        &sent,
                        &archive,
                        &archive.addFolder("2019", "IPF.Note"),
                        &archive.addFolder("2020", "IPF.Note").addFolder("Kunden", "IPF.Note")};
        calendar_ = &top.addFolder("Calendar", "IPF.Appointment");
        contacts_ = &top.addFolder("Contacts", "IPF.Contact");
        tasks_ = &top.addFolder("Tasks", "IPF.Task");
        notes_ = &top.addFolder("Notes", "IPF.StickyNote");
        journal_ = &top.addFolder("Journal", "IPF.Journal");
    }

    std::string text(const Script& script, std::size_t paragraphs, std::uint64_t n) {
        std::string out;
        for (std::size_t i = 0; i < paragraphs; ++i)
            out += std::string(script.paragraph) + " (" + std::to_string(n) + "." +
                   std::to_string(i) + ")\r\n";
        return out;
    }

    void addRecipients(IMailItem& item) {
        if (rng_.percent(10)) {
            test::addSampleRecipients(item);
            return;
        }
        const std::size_t count = 1 + rng_.below(6);
        for (std::size_t i = 0; i < count; ++i) {
            const Person& p = rng_.pick(kPeople);
            const auto type = i == 0             ? RecipientType::To
                              : rng_.percent(60) ? RecipientType::To
                              : rng_.percent(70) ? RecipientType::Cc
                                                 : RecipientType::Bcc;
            item.recipients().add({p.name, p.address, "SMTP", type});
        }
    }

    std::uint64_t addMail() {
        const std::uint64_t n = counts_.items();
        IMailFolder& folder = *mailFolders_[rng_.below(mailFolders_.size())];
        auto item = folder.addItem("IPM.Note");
        const Script& script = rng_.pick(kScripts);
        const std::string subject =
            std::string(rng_.percent(30) ? "RE: " : "") + script.subject + " #" + std::to_string(n);
        item->set(ItemProperty::Subject, subject);
        const Person& sender = rng_.pick(kPeople);
        item->set(ItemProperty::SenderName, std::string(sender.name));
        item->setField(PR_CLIENT_SUBMIT_TIME, timeOf(n, rng_));
        item->setField(PR_MESSAGE_DELIVERY_TIME, timeOf(n, rng_));
        item->setField(PR_MESSAGE_FLAGS, std::int32_t{rng_.percent(70) ? 1 : 0});
        if (rng_.percent(10))
            item->set(ItemProperty::Importance, std::int32_t{2});
        const std::string body = text(script, 1 + rng_.below(40), n);
        std::uint64_t bytes = 3000 + body.size();
        const std::size_t form = rng_.below(10);
        if (form < 5) {
            item->set(ItemProperty::Body, body);
        } else if (form < 8) {
            // The HTML declares the script's charset and the item its code page.
            item->set(ItemProperty::InternetCodepage, script.codePage);
            const std::string html = std::string("<html><head><meta charset=\"") + script.charset +
                                     "\"></head><body><p>" + body + "</p></body></html>";
            item->set(ItemProperty::HTMLBody, html);
            if (rng_.percent(50))
                item->set(ItemProperty::Body, body);
            bytes += html.size();
        } else {
            item->set(ItemProperty::RTFBody,
                      "{\\rtf1\\ansi\\ansicpg1252\\deff0 {\\fonttbl{\\f0 Arial;}}\\f0 " +
                          rtfEscape(body) + "\\par}");
            item->set(ItemProperty::Body, body);
            bytes += body.size();
        }
        addRecipients(*item);
        if (rng_.percent(55)) {
            const std::size_t count = 1 + rng_.below(rng_.percent(10) ? 6 : 2);
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t which = pickAttachment(rng_);
                item->attachments()
                    .addFile(attachmentPaths_[which], kAttachmentFiles[which].name)
                    .save();
                ++counts_.attachments;
                counts_.attachmentBytes += kAttachmentFiles[which].size;
                bytes += kAttachmentFiles[which].size;
            }
        }
        if (rng_.percent(5)) {
            // Forwarded mail; now and then a forward of a forward.
            std::vector<test::EmbeddedLevel> levels;
            const std::size_t depth = rng_.percent(25) ? 2 : 1;
            for (std::size_t d = 0; d < depth; ++d) {
                const Script& inner = rng_.pick(kScripts);
                levels.push_back({std::string("FW: ") + inner.subject, text(inner, 3, n)});
                bytes += 3000;
            }
            test::attachNestedMessages(session_, store_, *item, levels);
            counts_.embedded += depth;
        }
        item->save();
        ++counts_.mail;
        return bytes;
    }

    std::uint64_t addAppointment() {
        const std::uint64_t n = counts_.items();
        auto item = calendar_->addItem("IPM.Appointment");
        const Script& script = rng_.pick(kScripts);
        item->set(ItemProperty::Subject, std::string("Meeting: ") + script.subject);
        const std::string body = text(script, 1 + rng_.below(4), n);
        item->set(ItemProperty::Body, body);
        const FileTime start = timeOf(n, rng_);
        const FileTime end =
            FileTime::fromUnixSeconds(start.unixSeconds() + 1800 * (1 + rng_.below(6)));
        item->setField(PR_START_DATE, start);
        item->setField(PR_END_DATE, end);
        item->setField(named(*item, PSETID_Appointment, 0x820D, PT_SYSTIME), start);
        item->setField(named(*item, PSETID_Appointment, 0x820E, PT_SYSTIME), end);
        item->setField(named(*item, PSETID_Appointment, 0x8208, PT_UNICODE),
                       std::string(rng_.percent(50) ? "Room 4.12" : "Переговорная 3"));
        item->setField(named(*item, PSETID_Appointment, 0x8205, PT_LONG),
                       std::int32_t{static_cast<std::int32_t>(rng_.below(4))});
        if (rng_.percent(60))
            addRecipients(*item);
        item->save();
        ++counts_.appointments;
        return 2500 + body.size();
    }

    std::uint64_t addContact() {
        auto item = contacts_->addItem("IPM.Contact");
        const Person& p = rng_.pick(kPeople);
        const std::string name = std::string(p.name) + " " + std::to_string(counts_.contacts);
        item->set(ItemProperty::Subject, name);
        item->setClassField(0x6004004B, name);
        item->setClassField(0x6004004D, std::string(p.name));
        item->setClassField(
            0x6004002D, std::string(rng_.percent(50) ? "Société Générale" : "株式会社サンプル"));
        item->setClassField(0x6004001E, "+1 555 01" + std::to_string(rng_.below(100)));
        item->setClassField(0x60040035, std::string(p.address));
        item->setClassField(0x60040037, std::string("SMTP"));
        item->setClassField(0x6004000E, std::string(rng_.percent(50) ? "München" : "Москва"));
        if (rng_.percent(10))
            item->setContactPicture(picture_, "ContactPicture.jpg");
        item->save();
        ++counts_.contacts;
        return 3000;
    }

    std::uint64_t addTask() {
        const std::uint64_t n = counts_.items();
        auto item = tasks_->addItem("IPM.Task");
        const Script& script = rng_.pick(kScripts);
        item->set(ItemProperty::Subject, std::string("Task: ") + script.subject);
        item->set(ItemProperty::Body, text(script, 1 + rng_.below(3), n));
        const FileTime start = timeOf(n, rng_);
        item->setClassField(0x60040020, start);
        item->setClassField(0x60040011, FileTime::fromUnixSeconds(start.unixSeconds() + 86400 * 7));
        item->setClassField(0x60040022, std::int32_t{static_cast<std::int32_t>(rng_.below(5))});
        item->setClassField(0x6004002A,
                            std::int32_t{60 * static_cast<std::int32_t>(rng_.below(9))});
        item->save();
        ++counts_.tasks;
        return 2500;
    }

    std::uint64_t addStickyNote() {
        auto item = notes_->addItem("IPM.StickyNote");
        const Script& script = rng_.pick(kScripts);
        const std::string body = std::string(script.subject) + "\r\n" + script.paragraph;
        item->set(ItemProperty::Subject, std::string(script.subject));
        item->set(ItemProperty::Body, body);
        item->setClassField(0x60040008, std::int32_t{static_cast<std::int32_t>(rng_.below(5))});
        item->setClassField(0x60040000, std::int32_t{200});
        item->setClassField(0x60040002, std::int32_t{166});
        item->save();
        ++counts_.notes;
        return 2000;
    }

    std::uint64_t addJournal() {
        const std::uint64_t n = counts_.items();
        auto item = journal_->addItem("IPM.Activity");
        const Script& script = rng_.pick(kScripts);
        item->set(ItemProperty::Subject, std::string("Call: ") + script.subject);
        item->set(ItemProperty::Body, text(script, 1 + rng_.below(3), n));
        const FileTime start = timeOf(n, rng_);
        const auto minutes = static_cast<std::int32_t>(1 + rng_.below(90));
        item->setField(named(*item, PSETID_Log, 0x8700, PT_UNICODE), std::string("Phone call"));
        item->setField(named(*item, PSETID_Log, 0x8706, PT_SYSTIME), start);
        item->setField(named(*item, PSETID_Log, 0x8708, PT_SYSTIME),
                       FileTime::fromUnixSeconds(start.unixSeconds() + minutes * 60));
        item->setField(named(*item, PSETID_Log, 0x8707, PT_LONG), minutes);
        item->save();
        ++counts_.journal;
        return 2500;
    }

    std::uint64_t addDistList() {
        auto item = contacts_->addItem("IPM.DistList");
        item->setClassField(0x60040002, "Team " + std::string(rng_.pick(kScripts).name) + " " +
                                            std::to_string(counts_.distLists));
        const std::size_t members = 2 + rng_.below(12);
        for (std::size_t i = 0; i < members; ++i) {
            const Person& p = rng_.pick(kPeople);
            item->addDistListMember(p.name, p.address, "SMTP");
        }
        item->save();
        ++counts_.distLists;
        return 2000 + members * 200;
    }

    static PropTag named(IMailItem& item, const Guid& set, std::uint32_t lid, PropType type) {
        return item.namedPropertyTag(NamedPropKey::lid(set, lid)) | type;
    }

    IMailSession& session_;
    IMailStore& store_;
    Rng rng_;
    std::vector<fs::path> attachmentPaths_;
    Bytes picture_;  // the contacts' photo, from the JPEG of the attachment files
    std::vector<IMailFolder*> mailFolders_;
    IMailFolder *calendar_ = nullptr, *contacts_ = nullptr, *tasks_ = nullptr, *notes_ = nullptr,
                *journal_ = nullptr;
    Counts counts_;
};

int usage() {
    std::fprintf(stderr,
                 "usage: velmarq_generate_mailbox --size GB [--mails N] [--layout unicode|ansi|4k] "
                 "[--crypt none|permute|cyclic] [--seed N] [--big-attachment-mb N] OUT.pst\n"
                 "  --mails N  stop after N mails, whatever the size\n"
                 "  --big-attachment-mb N  add one mail (the first) with an attachment of N MB\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    namespace pst = velmarq::pst;
    namespace bench = velmarq::bench;
    if (argc < 2 || std::string_view(argv[argc - 1]).starts_with("--"))
        return usage();
    const fs::path out = argv[argc - 1];
    const auto args = bench::parseBenchArgs(argc - 1, argv, "--size", 1.0);
    PstSessionOptions options;
    std::uint64_t seed = 1;
    std::optional<std::uint64_t> mails;
    std::uint64_t bigAttachmentMb = 0;
    for (int i = 1; i + 1 < argc - 1; ++i) {
        const std::string_view a = argv[i];
        if (a == "--mails") {
            const std::string_view value = argv[++i];
            std::uint64_t n = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (error != std::errc() || end != value.data() + value.size())
                return usage();
            mails = n;
        } else if (a == "--big-attachment-mb") {
            bigAttachmentMb = std::stoull(argv[++i]);
        } else if (a == "--seed") {
            seed = std::stoull(argv[++i]);
        } else if (a == "--crypt") {
            const std::string_view m = argv[++i];
            options.cryptMethod = m == "none"     ? pst::NDB_CRYPT_NONE
                                  : m == "cyclic" ? pst::NDB_CRYPT_CYCLIC
                                                  : pst::NDB_CRYPT_PERMUTE;
        }
    }
    // The 4 KB layout is a Unicode store with compressed blocks, for measurements only.
    options.unicode4kCompressedForTests = args.layout == &pst::Layout::unicode4k();
    const PstFormat format =
        args.layout == &pst::Layout::ansi() ? PstFormat::Ansi : PstFormat::Unicode;
    const auto target = static_cast<std::uint64_t>(args.amount * 1e9);

    const fs::path files =
        fs::absolute(out).parent_path() / (".velmarq-generate-" + std::to_string(getpid()));
    fs::create_directories(files);
    int status = 0;
    const auto start = bench::Clock::now();
    try {
        auto session = makePstMailSession(options);
        IMailStore& store = session->createPstStore(out, format, "Generated mailbox");
        Generator generator(*session, store, files, seed);
        std::uint64_t written = 0, nextReport = 1ull << 28;
        if (bigAttachmentMb > 0)
            written += generator.addBigAttachmentMail(files, bigAttachmentMb << 20);
        std::printf("%10s %10s %10s %10s\n", "items", "MB", "MB/s", "RSS MB");
        const auto done = [&] {
            return mails ? generator.counts().mail >= *mails : written >= target;
        };
        while (!done()) {
            written += generator.addOne();
            if (written >= nextReport) {
                nextReport += 1ull << 28;
                const double mb = static_cast<double>(written) / 1e6;
                std::printf("%10llu %10.0f %10.1f %10ld\n",
                            static_cast<unsigned long long>(generator.counts().items()), mb,
                            mb / bench::seconds(start), bench::currentRssMb());
                std::fflush(stdout);
            }
        }
        session->finalize();
        const double elapsed = bench::seconds(start);
        const double fileMb = static_cast<double>(fs::file_size(out)) / 1e6;
        const Counts& c = generator.counts();
        std::printf(
            "items %llu: mail %llu, appointments %llu, contacts %llu, tasks %llu, sticky notes "
            "%llu, journal %llu, distribution lists %llu; embedded messages %llu; attachments "
            "%llu (%.0f MB)\n",
            static_cast<unsigned long long>(c.items()), static_cast<unsigned long long>(c.mail),
            static_cast<unsigned long long>(c.appointments),
            static_cast<unsigned long long>(c.contacts), static_cast<unsigned long long>(c.tasks),
            static_cast<unsigned long long>(c.notes), static_cast<unsigned long long>(c.journal),
            static_cast<unsigned long long>(c.distLists),
            static_cast<unsigned long long>(c.embedded),
            static_cast<unsigned long long>(c.attachments),
            static_cast<double>(c.attachmentBytes) / 1e6);
        std::printf("wrote %s: %.0f MB in %.1f s, %.1f MB/s; peak memory %ld MB\n",
                    out.string().c_str(), fileMb, elapsed, fileMb / elapsed, bench::peakRssMb());
    } catch (const StoreError& e) {
        std::fprintf(stderr, "writing %s failed: %s\n", out.string().c_str(), e.what());
        status = 1;
    }
    fs::remove_all(files);
    return status;
}

#include "tests/store/pst/sample_store.h"

#include <fstream>

#include "store/model/guid.h"
#include "store/model/prop_tags.h"

namespace velmarq::store::test {

namespace {

constexpr PropTag PR_CLIENT_SUBMIT_TIME = 0x00390040;
constexpr PropTag PR_MESSAGE_DELIVERY_TIME = 0x0E060040;
constexpr PropTag PR_SENDER_EMAIL = 0x0C1F001F;

std::filesystem::path writeFile(const std::filesystem::path& dir, const std::string& name,
                                const std::vector<std::uint8_t>& bytes) {
    const auto path = dir / name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace

SampleStore buildSampleStore(IMailSession& session, const std::filesystem::path& path,
                             const std::filesystem::path& workDir, bool finalize, bool large,
                             PstFormat format) {
    SampleStore sample;
    IMailStore& store = session.createPstStore(path, format, "Velmarq — восстановлено");
    IMailFolder& top = store.topFolder();
    IMailFolder& inbox = top.addFolder("Inbox", "IPF.Note");
    IMailFolder& projects = inbox.addFolder("Projects 2024", "IPF.Note");
    IMailFolder& greek = projects.addFolder("Ελληνικά 日本語 עברית", "IPF.Note");
    IMailFolder& sent = top.addFolder("Sent Items", "IPF.Note");
    sample.folders = {"Deleted Items", "Inbox", "Inbox/Projects 2024",
                      "Inbox/Projects 2024/Ελληνικά 日本語 עברית", "Sent Items"};

    // A plain-text mail with every kind of attachment size, named properties and old dates.
    {
        auto item = inbox.addItem("IPM.Note");
        const std::string subject = "RE: Квартальный отчёт — 四半期報告 — Überblick";
        const std::string body =
            "Здравствуйте!\r\nΚαλημέρα σας.\r\nこんにちは、世界。\r\nשלום\r\nGrüße, Chloé\r\n";
        item->set(ItemProperty::Subject, subject);
        item->set(ItemProperty::Body, body);
        item->set(ItemProperty::SenderName, "Ана Петрова");
        item->set(ItemProperty::Importance, std::int32_t{2});
        item->setField(PR_CLIENT_SUBMIT_TIME, FileTime::fromUtc(1969, 7, 20, 20, 17, 40));
        item->setField(PR_MESSAGE_DELIVERY_TIME, FileTime::fromUtc(1955, 11, 5, 6, 0, 0));
        item->setField(PR_SENDER_EMAIL, std::string("ana@example.org"));
        const PropTag flag =
            item->namedPropertyTag(NamedPropKey::lid(PSETID_Common, 0x8514)) | PT_BOOLEAN;
        item->setField(flag, true);
        const PropTag keywords =
            item->namedPropertyTag(NamedPropKey::string(PS_PUBLIC_STRINGS, "Keywords")) |
            PT_MV_STRING8;
        item->setField(keywords, std::vector<std::string>{"отчёт", "報告", "Überblick"});
        const PropTag company =
            item->namedPropertyTag(NamedPropKey::string(PS_PUBLIC_STRINGS, "Company")) | PT_STRING8;
        item->setField(company, std::string("Société Générale"));
        addSampleRecipients(*item);
        ExpectedItem expected{"Inbox", subject, body, {}, {}};
        const std::pair<const char*, std::size_t> files[] = {{"empty.txt", 0},
                                                             {"one.bin", 1},
                                                             {"five-k.dat", 5 * 1024},
                                                             {"отчёт 300k.pdf", 300 * 1024}};
        std::uint32_t seed = 1;
        for (const auto& [name, size] : files) {
            auto bytes = patternBytes(size, seed++);
            item->attachments().addFile(writeFile(workDir, name, bytes), name).save();
            expected.attachments.push_back({name, std::move(bytes)});
        }
        item->save();
        sample.items.push_back(std::move(expected));
    }

    // Attachments by value from bytes in memory, every size kept.
    {
        auto item = inbox.addItem("IPM.Note");
        const std::string subject = "Attachments by value — значения";
        const std::string body = "Bytes from memory.";
        item->set(ItemProperty::Subject, subject);
        item->set(ItemProperty::Body, body);
        ExpectedItem expected{"Inbox", subject, body, {}, {}};
        const std::pair<const char*, std::size_t> parts[] = {
            {"nothing.bin", 0}, {"one byte.bin", 1}, {"five.bin", 5}, {"отчёт 70k.doc", 70000}};
        std::uint32_t seed = 40;
        for (const auto& [name, size] : parts) {
            auto bytes = patternBytes(size, seed++);
            item->attachments().addBytes(bytes, name).save();
            expected.attachments.push_back({name, std::move(bytes)});
        }
        item->save();
        sample.items.push_back(std::move(expected));
    }

    // An HTML mail and an RTF mail, deeper down.
    {
        auto item = projects.addItem("IPM.Note");
        const std::string subject = "HTML: Προσφορά για το έργο";
        item->set(ItemProperty::Subject, subject);
        item->set(
            ItemProperty::HTMLBody,
            std::string("<html><body><p>Προσφορά — <b>日本語</b> — Ünïcödé</p></body></html>"));
        item->set(ItemProperty::To, std::string("Team"));
        item->recipients().add({"Dana", "dana@example.com", "SMTP", RecipientType::To});
        item->save();
        sample.items.push_back({"Inbox/Projects 2024", subject, "", {}, {}});
    }
    {
        auto item = greek.addItem("IPM.Note");
        const std::string subject = "RTF body — שלום";
        const std::string body = "Plain twin of the RTF body.";
        item->set(ItemProperty::Subject, subject);
        item->set(ItemProperty::RTFBody,
                  std::string("{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Arial;}}"
                              "\\f0 Plain twin of the {\\b RTF} body.\\par}"));
        item->set(ItemProperty::Body, body);
        item->recipients().add({"Eve", "eve@example.com", "SMTP", RecipientType::Cc});
        auto bytes = patternBytes(5 * 1024, 99);
        item->attachments().addFile(writeFile(workDir, "notes.bin", bytes), "notes.bin").save();
        item->save();
        sample.items.push_back({"Inbox/Projects 2024/Ελληνικά 日本語 עברית",
                                subject,
                                body,
                                {{"notes.bin", bytes}},
                                {}});
    }

    // An embedded message, staged in "Deleted Items" as the writers do, fetched back by its
    // entry id, attached, and removed from the staging folder.
    {
        IMailFolder* deleted = top.findFolder("deleted items");
        auto inner = deleted->addItem("IPM.Note");
        const std::string innerSubject = "Inner message — 内側";
        inner->set(ItemProperty::Subject, innerSubject);
        inner->set(ItemProperty::Body, std::string("The embedded body."));
        auto innerBytes = patternBytes(4000, 7);
        inner->attachments()
            .addFile(writeFile(workDir, "inner.bin", innerBytes), "inner.bin")
            .save();
        inner->save();
        auto fetched = session.getMessageFromId(inner->entryId(), store.storeId());

        auto outer = sent.addItem("IPM.Note");
        const std::string subject = "FW: Inner message — 内側";
        const std::string body = "See the attached message.";
        outer->set(ItemProperty::Subject, subject);
        outer->set(ItemProperty::Body, body);
        addSampleRecipients(*outer);
        outer->attachments().addEmbedded(*fetched, innerSubject).save();
        outer->save();
        fetched->remove();
        sample.items.push_back(
            {"Sent Items", subject, body, {{"inner.bin", innerBytes}}, {innerSubject}});
    }

    // A message embedded in an embedded message, staged as the writers stage them: the inner
    // one waits for the middle one, which waits for the outer one.
    {
        auto outer = inbox.addItem("IPM.Note");
        const std::string subject = "FW: FW: nested";
        const std::string body = "A message in a message in a message.";
        outer->set(ItemProperty::Subject, subject);
        outer->set(ItemProperty::Body, body);
        attachNestedMessages(
            session, store, *outer,
            {{"Middle — Μέση", "One level down."}, {"Innermost — 最内", "Two levels down."}});
        outer->save();
        sample.items.push_back({"Inbox", subject, body, {}, {"Middle — Μέση", "Innermost — 最内"}});
    }

    // Values of every size: an attachment of 20 MB (a two-level data tree) and a long body ...
    if (large) {
        auto item = inbox.addItem("IPM.Note");
        const std::string subject = "Twenty megabytes";
        const std::string body = std::string("A long body. ") + std::string(200000, 'x');
        item->set(ItemProperty::Subject, subject);
        item->set(ItemProperty::Body, body);
        auto big = patternBytes(20 * 1024 * 1024, 2020);
        item->attachments().addFile(writeFile(workDir, "twenty.bin", big), "twenty.bin").save();
        item->save();
        sample.items.push_back({"Inbox", subject, body, {{"twenty.bin", std::move(big)}}, {}});
    }
    if (large) {
        auto item = inbox.addItem("IPM.Note");
        const std::string subject = "Twenty megabytes by value";
        item->set(ItemProperty::Subject, subject);
        item->set(ItemProperty::Body, subject);
        auto big = patternBytes(20 * 1024 * 1024, 2021);
        item->attachments().addBytes(big, "twenty by value.bin").save();
        item->save();
        sample.items.push_back(
            {"Inbox", subject, subject, {{"twenty by value.bin", std::move(big)}}, {}});
    }
    // ... and more attachments than one sub-node block lists (a two-level sub-node tree, and an
    // attachment table whose rows live in a sub-node), with more properties than one heap
    // allocation indexes (a two-level BTree-on-heap).
    if (large) {
        auto item = inbox.addItem("IPM.Note");
        const std::string subject = kManySubnodesSubject;
        const std::string body = "Many attachments and properties.";
        item->set(ItemProperty::Subject, subject);
        item->set(ItemProperty::Body, body);
        for (std::uint16_t i = 0; i < 1200; ++i)
            item->setField(makeTag(static_cast<std::uint16_t>(0x6100 + i), PT_LONG),
                           std::int32_t{i * 7});
        ExpectedItem expected{"Inbox", subject, body, {}, {}};
        for (int i = 0; i < 360; ++i) {
            const std::string name = "part" + std::to_string(i) + ".dat";
            auto bytes = patternBytes(64 + static_cast<std::size_t>(i), 5000 + i);
            item->attachments().addFile(writeFile(workDir, name, bytes), name).save();
            expected.attachments.push_back({name, std::move(bytes)});
        }
        item->save();
        sample.items.push_back(std::move(expected));
    }

    // Many small items, so that a contents table outgrows one heap allocation.
    for (int i = 0; i < 120; ++i) {
        auto item = sent.addItem("IPM.Note");
        const std::string subject = "Bulk " + std::to_string(i) + " — Ж";
        const std::string body = "Body of bulk item " + std::to_string(i) + ".";
        item->set(ItemProperty::Subject, subject);
        item->set(ItemProperty::Body, body);
        item->setField(PR_MESSAGE_FLAGS, std::int32_t{i % 3 == 0 ? 0 : 1});
        item->save();
        sample.items.push_back({"Sent Items", subject, body, {}, {}});
    }

    if (finalize)
        session.finalize();
    return sample;
}

}  // namespace velmarq::store::test

#include "tests/support/mail_items.h"

#include "store/model/embedded_staging.h"

namespace velmarq::store::test {

std::vector<std::uint8_t> patternBytes(std::size_t size, std::uint32_t seed) {
    std::vector<std::uint8_t> out(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return out;
}

void addSampleRecipients(IMailItem& item) {
    item.recipients().add({"Ана Петрова", "ana@example.org", "SMTP", RecipientType::To});
    item.recipients().add({"Bob Smith", "bob@example.com", "SMTP", RecipientType::To});
    item.recipients().add({"山田 太郎", "taro@example.jp", "SMTP", RecipientType::Cc});
    item.recipients().add({"Chloé Martin", "chloe@example.fr", "SMTP", RecipientType::Bcc});
}

void attachNestedMessages(IMailSession& session, IMailStore& store, IMailItem& outer,
                          const std::vector<EmbeddedLevel>& levels) {
    if (levels.empty())
        return;
    IMailFolder* deleted = store.topFolder().findFolder("deleted items");
    EmbeddedStaging staging;
    constexpr std::int32_t mailKind = 1;
    // The innermost level is written first; the key of each level is its depth.
    for (std::size_t depth = levels.size(); depth-- > 0;) {
        auto item = deleted->addItem("IPM.Note");
        item->set(ItemProperty::Subject, levels[depth].subject);
        item->set(ItemProperty::Body, levels[depth].body);
        if (depth + 1 < levels.size())
            staging.attachTo(depth + 1, *item, session, store.storeId());
        item->save();
        staging.stage(depth, {item->entryId(), mailKind});
    }
    staging.attachTo(0, outer, session, store.storeId());
}

}  // namespace velmarq::store::test

#include "tests/engine/write/planted_failures.h"

#include <gtest/gtest.h>

#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/writer_fixture.h"

namespace velmarq::engine::test {

std::size_t CheckEachFailingPut(const pst::DecodedItem& item, const FailureRules& rules) {
    WriterFixture baseline;
    EXPECT_EQ(baseline.write(item).status, ItemSaveStatus::Written)
        << baseline.session.log().text();
    const std::vector<NumberedCall> calls = NumberedCalls(baseline.session.log());
    const std::vector<Call> all = PutsByType(baseline.session.log());
    std::size_t tried = 0;
    for (std::size_t at = 0; at < calls.size(); ++at) {
        const Call& failing = calls[at].call;
        const bool lookup = failing.operation == "item.namedPropertyTag";
        if (!IsPut(failing.operation) && !lookup)
            continue;
        SCOPED_TRACE(failing.operation + " #" + std::to_string(calls[at].nth) + " " +
                     (failing.args.empty() ? std::string() : failing.args[0]));
        ++tried;
        WriterFixture f;
        f.session.log().failNth(failing.operation, calls[at].nth);
        const ItemSaveResult result = f.write(item);
        if (rules.endsTheWriter ? rules.endsTheWriter(calls[at]) : EndsTheWriter(failing)) {
            EXPECT_EQ(result.status, ItemSaveStatus::NotWritten);
            EXPECT_TRUE(f.saved().empty());
            continue;
        }
        EXPECT_EQ(result.status, ItemSaveStatus::WrittenInPart);
        EXPECT_EQ(result.leftOut.size(), 1u);
        if (f.saved().size() != 1u) {
            ADD_FAILURE() << "not saved";
            continue;
        }
        // Every other put was made, in the same order; a failed lookup takes its put with it.
        std::size_t putsBefore = 0;
        for (std::size_t i = 0; i < at; ++i)
            putsBefore += IsPut(calls[i].call.operation) ? 1 : 0;
        const std::size_t taken = 1 + (rules.putsTakenWith ? rules.putsTakenWith(failing) : 0);
        if (putsBefore + taken > all.size()) {
            ADD_FAILURE() << "no such put";
            continue;
        }
        std::vector<Call> expected = all;
        const auto from = expected.begin() + static_cast<std::ptrdiff_t>(putsBefore);
        expected.erase(from, from + static_cast<std::ptrdiff_t>(taken));
        if (const std::optional<Call> instead =
                rules.putInstead ? rules.putInstead(failing) : std::nullopt)
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(putsBefore), *instead);
        EXPECT_EQ(PutsByType(f.session.log()), expected);
        if (f.sink.items.size() != 1u) {
            ADD_FAILURE() << f.sink.items.size() << " ItemDone sent";
            continue;
        }
        EXPECT_EQ(f.sink.items[0].kind, rules.kind);
        EXPECT_EQ(f.sink.items[0].save->status, ItemSaveStatus::WrittenInPart);
        EXPECT_EQ(f.counts.writtenInPart, 1u);
    }
    return tried;
}

void PrintTo(const EndingFailure& failure, std::ostream* out) {
    *out << failure.name;
}

std::vector<EndingFailure> EndingFailures() {
    return {
        {"AddItem", "folder.addItem", 2},
        // The embedded mail puts its class and subject, then the item its class.
        {"Class", "item.set", 3},
        {"Flags", "item.setField", 2},
        {"ReadFlagWithoutMessageRecord", "item.setField", 2, false},
        {"Save", "item.save", 2},
    };
}

void CheckEndingFailure(pst::DecodedItem item, const EndingFailure& failure, std::uint32_t kind) {
    pst::DecodedItem holder = MailItemBuilder().embeddedMessage("Inner").build();
    item.pAttachments.push_back(std::move(holder.pAttachments.front()));
    if (!failure.withMessageRecord)
        item.pMessage.reset();
    WriterFixture f;
    f.session.log().failNth(failure.operation, failure.nth);
    const ItemSaveResult result = f.write(item);
    EXPECT_EQ(result.status, ItemSaveStatus::NotWritten);
    EXPECT_TRUE(f.saved().empty());
    EXPECT_EQ(f.deletedCount(), 0u) << f.session.log().text();
    EXPECT_EQ(f.staging.pendingTotal(), 0u);
    EXPECT_EQ(f.counts.notWritten, 1u);
    EXPECT_EQ(f.counts.writtenByKind[kind], 0u);
    ASSERT_FALSE(f.sink.items.empty());
    const ItemDoneRecord& done = f.sink.items.back();
    ASSERT_TRUE(done.save);
    EXPECT_EQ(done.save->status, ItemSaveStatus::NotWritten);
}

}  // namespace velmarq::engine::test

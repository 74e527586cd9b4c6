/*
 * Builds expectations about saved properties and checks them against the message a writer fixture
 * has saved. An expectation without a value means the property must be absent. Values are compared
 * through their described text, so a mismatch prints readably. CheckWritten writes the item first,
 * then checks each expectation, then the report to the sink and the count for the kind.
 */
#include "tests/engine/saved_expect.h"

#include <gtest/gtest.h>

#include "engine/listed_row.h"

namespace velmarq::engine::test {
namespace {

std::string Describe(const Expect& e) {
    if (const auto* tag = std::get_if<store::PropTag>(&e.where))
        return store::tagText(*tag);
    return std::get<store::NamedPropKey>(e.where).text();
}

}  // namespace

Expect Named(store::NamedPropKey key, store::PropType type, store::PropValue value) {
    return {std::move(key), std::move(value), type};
}
// The type stays unspecified, since an absent property is checked by its key alone.
Expect NoNamed(store::NamedPropKey key) {
    return {std::move(key), std::nullopt};
}
// The type is part of the tag, so it isn't stored a second time.
Expect Fixed(std::uint16_t id, store::PropType type, store::PropValue value) {
    return {store::makeTag(id, type), std::move(value)};
}
Expect NoFixed(std::uint16_t id, store::PropType type) {
    return {store::makeTag(id, type), std::nullopt};
}

void Check(const store::MapiMessage& m, const Expect& e) {
    SCOPED_TRACE(Describe(e));
    if (const auto* tag = std::get_if<store::PropTag>(&e.where)) {
        const store::PropValue* saved = m.props.get(*tag);
        if (!e.value) {
            // The streamed text is evaluated on failure alone, when the pointer is known not to be
            // null.
            EXPECT_EQ(saved, nullptr) << store::describeValue(*saved);
            return;
        }
        // Leaves this check before the null pointer is read; a caller's loop still goes on to its
        // next expectation.
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(store::describeValue(*saved), store::describeValue(*e.value));
        return;
    }
    const auto* saved = NamedOf(m, std::get<store::NamedPropKey>(e.where));
    if (!e.value) {
        EXPECT_EQ(saved, nullptr) << store::describeValue(saved->value);
        return;
    }
    ASSERT_NE(saved, nullptr);
    // A named key doesn't carry the type, so it is compared separately.
    EXPECT_EQ(saved->type, e.type);
    EXPECT_EQ(store::describeValue(saved->value), store::describeValue(*e.value));
}

void CheckWritten(WriterFixture& f, const pst::DecodedItem& item, std::uint32_t kind,
                  const std::vector<Expect>& expected) {
    const ItemSaveResult result = f.write(item);
    EXPECT_EQ(result.status, ItemSaveStatus::Written) << f.session.log().text();
    // Must hold before the saved message is read below.
    ASSERT_EQ(f.saved().size(), 1u);
    for (const Expect& e : expected)
        Check(f.message(), e);
    ASSERT_EQ(f.sink.items.size(), 1u);
    const ItemDoneRecord& done = f.sink.items[0];
    EXPECT_EQ(done.kind, kind);
    EXPECT_EQ(done.subject, SubjectOf(item));
    EXPECT_EQ(done.attachmentCount, f.message().attachments.size());
    EXPECT_EQ(f.counts.writtenByKind[kind], 1u);
}

}  // namespace velmarq::engine::test

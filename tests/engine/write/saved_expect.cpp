#include "tests/engine/write/saved_expect.h"

#include <gtest/gtest.h>

#include "engine/core/listed_row.h"
#include "store/model/guid.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/writer_fixture.h"

namespace velmarq::engine::test {

Expect Named(store::NamedPropKey key, store::PropType type, store::PropValue value) {
    return {std::move(key), std::move(value), type};
}
Expect NoNamed(store::NamedPropKey key) {
    return {std::move(key), std::nullopt};
}
Expect Fixed(std::uint16_t id, store::PropType type, store::PropValue value) {
    return {store::makeTag(id, type), std::move(value)};
}
Expect NoFixed(std::uint16_t id, store::PropType type) {
    return {store::makeTag(id, type), std::nullopt};
}

namespace {

std::string describe(const Expect& e) {
    if (const auto* tag = std::get_if<store::PropTag>(&e.where))
        return store::tagText(*tag);
    return std::get<store::NamedPropKey>(e.where).text();
}

}  // namespace

void Check(const store::MapiMessage& m, const Expect& e) {
    SCOPED_TRACE(describe(e));
    if (const auto* tag = std::get_if<store::PropTag>(&e.where)) {
        const store::PropValue* saved = m.props.get(*tag);
        if (!e.value) {
            EXPECT_EQ(saved, nullptr) << store::describeValue(*saved);
            return;
        }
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
    EXPECT_EQ(saved->type, e.type);
    EXPECT_EQ(store::describeValue(saved->value), store::describeValue(*e.value));
}

void CheckWritten(WriterFixture& f, const pst::DecodedItem& item, std::uint32_t kind,
                  const std::vector<Expect>& expected) {
    const ItemSaveResult result = f.write(item);
    EXPECT_EQ(result.status, ItemSaveStatus::Written) << f.session.log().text();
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

store::NamedPropKey Appt(std::uint32_t lid) {
    return store::NamedPropKey::lid(store::PSETID_Appointment, lid);
}
store::NamedPropKey Common(std::uint32_t lid) {
    return store::NamedPropKey::lid(store::PSETID_Common, lid);
}
store::NamedPropKey Log(std::uint32_t lid) {
    return store::NamedPropKey::lid(store::PSETID_Log, lid);
}
store::NamedPropKey Task(std::uint32_t lid) {
    return store::NamedPropKey::lid(store::PSETID_Task, lid);
}
store::NamedPropKey Keywords() {
    return store::NamedPropKey::string(store::PS_PUBLIC_STRINGS, "Keywords");
}

store::PropValue Time(std::int64_t unixSeconds) {
    return store::FileTime{FileTimeAt(unixSeconds)};
}
store::PropValue Strings(std::vector<std::string> entries) {
    return entries;
}
std::vector<std::string> Numbered(std::size_t count) {
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < count; ++i)
        entries.push_back("c" + std::to_string(i));
    return entries;
}

}  // namespace velmarq::engine::test

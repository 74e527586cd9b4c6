// The sticky-note row: a note with body text is filed with its own subject; one without body
// text is not listed.
#include <gtest/gtest.h>

#include "engine/preview/sticky_note_row.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/preview/special_items.h"

namespace velmarq::engine::test {
namespace {

// One placement shared by the tests here; the first test checks that the row carries this handle.
const PlacedItem kPlaced{{5, 0x200064, 1}, false};

// The EXPECT records a wrong row type without stopping, so "?" is returned instead of letting
// std::get throw. No test here expects "?", so the caller's comparison fails too.
std::string noteSubject(const SpecialItemRowRecord& row) {
    EXPECT_TRUE(std::holds_alternative<NoteRow>(row.fields));
    return std::holds_alternative<NoteRow>(row.fields)
               ? std::get<NoteRow>(row.fields).strNoteSubject
               : "?";
}

TEST(StickyNoteRow, NoteWithBodyIsFiled) {
    RecordingSink sink;
    JobCounters counters;
    BuildStickyNotePreview(Note("Call back", "Call Ann back\r\nat 5"), kPlaced, sink, counters);
    // The item record must reach the sink before its row; the trace keeps that order, and 11 is
    // the kind both were sent with.
    EXPECT_EQ(sink.trace, (std::vector<std::string>{"item 11 Call back", "row 11"}));
    ASSERT_EQ(sink.specialRows.size(), 1u);
    EXPECT_EQ(sink.specialRows[0].strItemText, "Call Ann back\r\nat 5");
    EXPECT_EQ(sink.specialRows[0].item, kPlaced.handle);
    EXPECT_EQ(noteSubject(sink.specialRows[0]), "Call back");
    EXPECT_EQ(counters.notes.load(), 1u);
    EXPECT_EQ(sink.counterMessages, 1u);
}

TEST(StickyNoteRow, NoteWithoutBodyTextIsNotListed) {
    // An absent body and an empty one must behave alike, each with a fresh sink and counters so
    // that neither run can hide behind the other.
    for (const auto& body : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        RecordingSink sink;
        JobCounters counters;
        BuildStickyNotePreview(Note("Only a subject", body), kPlaced, sink, counters);
        EXPECT_TRUE(sink.trace.empty());
        EXPECT_EQ(counters.notes.load(), 0u);
        EXPECT_EQ(sink.counterMessages, 0u);
    }
}

// Both notes go through the same sink and counters, so a subject held over from the first would
// show up in the second row. The missing subject becomes "" in the row but stays absent in the
// item record.
TEST(StickyNoteRow, NoteWithoutSubjectDoesNotTakeThePreviousTitle) {
    RecordingSink sink;
    JobCounters counters;
    BuildStickyNotePreview(Note("First", "one"), kPlaced, sink, counters);
    BuildStickyNotePreview(Note(std::nullopt, "two"), kPlaced, sink, counters);
    ASSERT_EQ(sink.specialRows.size(), 2u);
    EXPECT_EQ(noteSubject(sink.specialRows[1]), "");
    ASSERT_EQ(sink.items.size(), 2u);
    EXPECT_FALSE(sink.items[1].subject.has_value());
    EXPECT_EQ(counters.notes.load(), 2u);
}

}  // namespace
}  // namespace velmarq::engine::test

// The string table: sorted and unique, texts found by number exactly as written, a number it
// lacks found as none, and the commands' "label\ntooltip" form.
#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "res/strings.h"

namespace velmarq::res {
namespace {

TEST(Strings, SortedByNumberEachOnceAndNoneEmpty) {
    const auto all = AllStrings();
    ASSERT_FALSE(all.empty());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_FALSE(all[i].text.empty()) << all[i].id;
        if (i > 0) {
            EXPECT_LT(all[i - 1].id, all[i].id) << "at " << all[i].id;
        }
    }
}

TEST(Strings, EveryEntryFoundByItsNumber) {
    for (const auto& entry : AllStrings())
        EXPECT_EQ(FindStringText(entry.id), entry.text) << entry.id;
}

TEST(Strings, TextsAsWritten) {
    struct Case {
        int id;
        std::string_view text;
    };
    const Case cases[] = {
        {106, "Find Message\nFind Message"},
        {116, "Choose one of the following looks:\r\nBlue, Black, Silver or Aqua"},
        {128,
         "Do you want to stop the current process?\n\nThis process cannot be resumed from "
         "current state and has to be restarted."},
        {282, "Another instance of this application is already running."},
        {327, "%.2f GB"},
        {405, "%d bytes"},  // whole bytes: a byte count has no fraction
        {32784, "Select Outlook Mailbox\nOpen Outlook File to Repair"},
        {32810, "Office 2007 B&lack Theme"},
        {59393, "File"},
        {20002, "Repairing Mails of Folder: %s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringText(c.id), c.text) << c.id;
}

TEST(Strings, NumbersTheTableLacksAreNone) {
    for (int id : {-1, 0, 105, 112, 20999, 59394, 999999})
        EXPECT_FALSE(FindStringText(id)) << id;
}

// Each command's text is its ribbon label, a line break and a tooltip; the label is the same text
// as the label's own number.
TEST(Strings, CommandsHoldTheirLabelAndATooltip) {
    const std::pair<int, int> commands[] = {
        {106, 352},   {32773, 237}, {32775, 355}, {32778, 341}, {32781, 398},
        {32784, 118}, {32785, 182}, {32786, 343}, {32789, 386}, {32791, 392},
        {32792, 395}, {32793, 140}, {57664, 401},
    };
    for (const auto& [command, label] : commands) {
        const std::string_view text = StringText(command);
        const auto cut = text.find('\n');
        ASSERT_NE(cut, std::string_view::npos) << command;
        EXPECT_EQ(text.substr(0, cut), StringText(label)) << command;
        EXPECT_LT(cut + 1, text.size()) << command;
        EXPECT_EQ(text.find('\n', cut + 1), std::string_view::npos) << command;
    }
}

}  // namespace
}  // namespace velmarq::res

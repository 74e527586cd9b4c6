// The nesting of a body as Qt's parser would build it: what opens a level, what closes it, and
// the elements that go beside one another rather than into one another.
#include <gtest/gtest.h>

#include <string>

#include "ui/mail/html_depth.h"

namespace velmarq::ui {
namespace {

// Joins the copies with nothing between them, so repeating an unclosed start tag nests it, while
// repeating a closed element gives siblings.
std::string Repeat(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

TEST(HtmlDepth, CountsLevelsAsTheParserBuildsThem) {
    const struct {
        const char* name;
        std::string html;
        // Both numbers are the greatest depth reached, not totals: 5,000 closed <div> siblings
        // give 1. Tables count among the elements too, so two nested tables with a row and a cell
        // in each give 2 and 6.
        std::size_t tables;
        std::size_t elements;
    } cases[] = {
        {"empty", "", 0, 0},
        {"two tables", "<table><tr><td><TABLE><tr><td>x</td></tr></TABLE></td></tr></table>", 2, 6},
        {"closed siblings", Repeat("<div>x</div>", 5000), 0, 1},
        {"unclosed divs", Repeat("<div>", 1200), 0, 1200},
        {"unmatched end tags do not close", Repeat("<div>", 1200) + Repeat("</span>", 1200), 0,
         1200},
        {"an end tag closes what it holds", Repeat("<div><span><b>", 3) + "</div></div></div>", 0,
         9},
        {"void and self-closed", Repeat("<br><img src=x><hr/><div/><meta charset=x>", 3000), 0, 0},
        {"unclosed paragraphs", Repeat("<p>text", 5000), 0, 1},
        {"paragraphs close their inline elements", Repeat("<p><font><b>text", 3000), 0, 3},
        {"cells with unclosed fonts", "<table><tr>" + Repeat("<td><font>x", 3000), 1, 4},
        {"rows without end tags", "<table>" + Repeat("<tr><td>x", 3000), 1, 3},
        {"list items", "<ul>" + Repeat("<li><span>x", 3000), 0, 3},
        {"list items without a list", Repeat("<li>x", 3000), 0, 1},
        {"comment", "<!-- <div><div><table> -->" + Repeat("<div>", 2), 0, 2},
        {"script text", "<script>if (a<b) document.write('<div><div><table>')</script><div>", 0, 1},
        {"style text", "<style>p{}</style><STYLE>x<div></STYLE><div>", 0, 1},
        {"quoted >", "<div title=\"a>b<div>\"><div title='<table>'>", 0, 2},
        {"a lone <", "a < b <3 <<<", 0, 0},
        {"a tag cut at the end still counts", "<div><table border=\"1", 1, 2},
        {"doctype", "<!DOCTYPE html><?xml x?><html>", 0, 1},
    };
    // In the row of unclosed fonts, a new <td> closes the cell before it together with its <font>,
    // so 3,000 cells stay at four levels: table, row, cell, font.
    for (const auto& c : cases) {
        const HtmlDepth depth = MeasureHtmlDepth(c.html);
        EXPECT_EQ(depth.tables, c.tables) << c.name;
        EXPECT_EQ(depth.elements, c.elements) << c.name;
    }
}

TEST(HtmlDepth, BodiesPastTheLimitsAreTooDeep) {
    // The tables are left open. Twelve of them make 36 elements, far below the element limit, so
    // the table limit alone decides these two lines.
    const auto tables = [](int depth) { return Repeat("<table><tr><td>", depth); };
    EXPECT_FALSE(TooDeepToLayOut(tables(12)));
    EXPECT_TRUE(TooDeepToLayOut(tables(13)));
    EXPECT_FALSE(TooDeepToLayOut(Repeat("<div>", 1000)));
    EXPECT_TRUE(TooDeepToLayOut(Repeat("<div>", 1001)));
    // A <li> inside a new <ul> does not close the item around that list, so the pairs nest: 600 of
    // them make 1,200 levels, past the 1,000 allowed.
    EXPECT_TRUE(TooDeepToLayOut(Repeat("<ul><li>", 600)));
}

}  // namespace
}  // namespace velmarq::ui

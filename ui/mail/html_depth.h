// How deeply an HTML body nests, found in one pass over its bytes before Qt lays it out: Qt's
// layout time doubles with each level of nested tables and very deep element nesting ends the
// process, so a body past the limits is shown as plain text instead.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmarq::ui {

struct HtmlDepth {
    std::size_t tables = 0;    // deepest nesting of <table>
    std::size_t elements = 0;  // deepest nesting of elements of any kind
};

// Tags are counted as written: void elements, "/>" and elements whose end tag may be left out
// (p, li, td, ...: they cannot hold one another, so their nesting is bounded by their containers)
// add no level; an end tag closes one level of its kind; comments, declarations and the text of
// <script>, <style>, <textarea> and <title> are skipped. Linear in the size of the body.
HtmlDepth MeasureHtmlDepth(std::string_view html);

inline constexpr std::size_t kMaxShownTableDepth = 12;
inline constexpr std::size_t kMaxShownElementDepth = 1000;

// True when Qt should not be given the body as HTML.
bool TooDeepToLayOut(std::string_view html);

}  // namespace velmarq::ui

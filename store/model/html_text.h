// Plain text from an HTML body, for the read-back of Body when only HTML was put: enough to make
// a readable PDF or text part, not a renderer.
#pragma once

#include <string>
#include <string_view>

namespace velmarq::store {

// Drops comments, the head, scripts and styles and all tags; <br> and block tags end lines,
// paragraphs and headings are set apart by an empty line, table cells by tabs; entities are
// decoded; runs of white space become one blank outside <pre>; trailing blanks go and at most one
// empty line is kept in a row. Input is UTF-8; malformed bytes become U+FFFD.
std::string htmlToText(std::string_view html);

}  // namespace velmarq::store

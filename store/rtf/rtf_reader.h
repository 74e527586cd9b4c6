// What an RTF body holds as text: the HTML or plain text an encapsulating writer kept inside it
// (\fromhtml1, \fromtext), or else the visible text of the document. A single pass over the bytes
// with an explicit group stack: no recursion, a bounded depth, and at most three output bytes per
// input byte. Malformed or truncated RTF gives what was read up to the fault.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmarq::store {

enum class RtfContentKind {
    Html,  // \fromhtml1: the encapsulated HTML
    Text,  // \fromtext: the encapsulated plain text
    Rtf,   // any other RTF: its visible text
};

struct RtfContent {
    RtfContentKind kind = RtfContentKind::Rtf;
    std::string text;  // UTF-8
    // The document's group was there and closed, every escape and control word was whole, and
    // no brace closed a group that was not open.
    bool complete = true;
};

// Groups nested deeper than this share the state of the deepest one kept.
inline constexpr std::size_t kRtfMaxDepth = 512;

// Encapsulated content keeps its line ends as CRLF, as the encapsulating writer made them; the
// visible text of other RTF ends its lines with LF.
RtfContent readRtf(std::string_view rtf);

// The same pass for showing the body: encapsulated HTML and text as readRtf gives them (kind Html
// or Text), and any other RTF as a whole HTML page of its text (kind Rtf): paragraphs, line breaks,
// tables, bold, italic, underline and strike-through, every text escaped, UTF-8, at most
// kRtfPageGrowth bytes per byte of RTF plus kRtfPageFrame (store/rtf/rtf_html.h).
RtfContent readRtfForDisplay(std::string_view rtf);
// The same, with the number of steps the pass took (bytes examined, converted and written), for
// tests that show the work grows no faster than the input.
RtfContent readRtfForDisplay(std::string_view rtf, std::size_t& steps);

}  // namespace velmarq::store

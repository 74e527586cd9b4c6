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
// or Text), and any other RTF as an HTML page of its text and formatting (kind Rtf), every text
// escaped, UTF-8.
RtfContent readRtfForDisplay(std::string_view rtf);

}  // namespace velmarq::store

// The HTML page of a plain RTF document, written as the reader's single pass goes: paragraphs,
// line breaks, tables, and bold, italic, underline and strike-through runs, with every text
// escaped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmarq::store {

struct RtfCharFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool operator==(const RtfCharFormat&) const = default;
};

// The page is at most kRtfPageGrowth bytes per byte of RTF plus kRtfPageFrame. Text takes at
// most 6 bytes per byte of RTF (an escaped quote); markup is paid from a budget of the remaining
// 14 bytes per byte, each element charged with its closing tag when it opens. An element the
// budget cannot pay for is left out, which only a hostile document ever meets: no real one
// changes its formatting more than twice per byte.
inline constexpr std::size_t kRtfPageGrowth = 20;
inline constexpr std::size_t kRtfPageFrame = 256;

class RtfHtmlWriter {
  public:
    explicit RtfHtmlWriter(std::size_t rtfSize);

    // UTF-8 text in the given formatting, inside a table cell or a paragraph.
    void text(std::string_view utf8, const RtfCharFormat& format, bool inTable);
    void lineBreak(bool inTable);
    void paragraphEnd(bool inTable);
    void cellEnd();
    void rowEnd();

    // The page: every open element closed, in a frame of head and body.
    std::string page();

    // Bytes written so far, for the caller's count of work done.
    std::size_t size() const { return body_.size(); }

  private:
    enum class Block { None, Paragraph, Table };

    bool afford(std::string_view open, std::string_view close);
    void enterBlock(bool inTable);
    void closeBlock();
    void applyFormat(const RtfCharFormat& format);

    std::string body_;
    std::size_t budget_;
    Block block_ = Block::None;
    bool rowOpen_ = false;
    bool cellOpen_ = false;
    RtfCharFormat applied_;
};

}  // namespace velmarq::store

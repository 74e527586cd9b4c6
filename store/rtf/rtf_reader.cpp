#include "store/rtf/rtf_reader.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "pst/text/code_page.h"
#include "store/model/utf.h"
#include "store/rtf/rtf_fonts.h"
#include "store/rtf/rtf_html.h"

namespace velmarq::store {
namespace {

// Destinations whose text a reader never shows, when they open a group.
constexpr std::string_view kHiddenDestinations[] = {
    "fonttbl",
    "colortbl",
    "stylesheet",
    "info",
    "pict",
    "objdata",
    "fldinst",
    "listtable",
    "listoverridetable",
    "revtbl",
    "rsidtbl",
    "filetbl",
    "header",
    "headerl",
    "headerr",
    "headerf",
    "footer",
    "footerl",
    "footerr",
    "footerf",
    "themedata",
    "colorschememapping",
    "datastore",
    "latentstyles",
    "xmlnstbl",
    "nonshppict",
    "xe",
    "tc",
    "pntxta",
    "pntxtb",
    "footnote",
};

// Underline in any of its styles; \ulnone and \ul0 end it.
constexpr std::string_view kUnderlines[] = {
    "ul",         "uld",       "uldash",     "uldashd", "uldashdd", "uldb",
    "ulhwave",    "ulldash",   "ulth",       "ulthd",   "ulthdash", "ulthdashd",
    "ulthdashdd", "ulthldash", "ululdbwave", "ulw",     "ulwave",
};

template <std::size_t N>
bool isOneOf(std::string_view word, const std::string_view (&words)[N]) {
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

struct Symbol {
    std::string_view word;
    char32_t codePoint;
};

constexpr Symbol kSymbols[] = {
    {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
    {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
    {"enspace", 0x2002}, {"qmspace", 0x2005},
};

// Control-word names longer than this are read but not told apart.
constexpr std::size_t kMaxWordLength = 32;

// A group that has selected no font of its own uses the document's default font (\deffN).
constexpr std::int32_t kDefaultFont = std::numeric_limits<std::int32_t>::min();

struct GroupState {
    bool hidden = false;     // a destination whose text is not shown
    bool htmlRtf = false;    // between \htmlrtf and \htmlrtf0: RTF the encapsulating writer added
    bool htmlTag = false;    // an \*\htmltag group: HTML kept as it was
    bool fontTable = false;  // inside \fonttbl: \fN defines a font rather than selecting it
    bool inTable = false;    // the paragraph is part of a table row (\intbl, \trowd; \pard ends it)
    std::uint32_t unicodeSkip = 1;  // \ucN: fallback characters after each \uN
    std::int32_t font = kDefaultFont;
    RtfCharFormat format;
};

enum class Break { Paragraph, Line, Row, Cell, NestedCell, NestedRow };

struct BreakWord {
    std::string_view word;
    Break kind;
};

constexpr BreakWord kBreaks[] = {
    {"par", Break::Paragraph},       {"sect", Break::Paragraph},    {"page", Break::Paragraph},
    {"line", Break::Line},           {"row", Break::Row},           {"cell", Break::Cell},
    {"nestcell", Break::NestedCell}, {"nestrow", Break::NestedRow},
};

// What the pass writes: the text of the document, or for display a page of plain RTF.
enum class Output { Text, Display };

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

class Reader {
  public:
    Reader(std::string_view in, Output output) : in_(in) {
        if (output == Output::Display)
            html_.emplace(in.size());
    }

    RtfContent run() {
        while (pos_ < in_.size() && !ended_) {
            ++steps_;
            const char c = in_[pos_++];
            if (c == '{')
                openGroup();
            else if (c == '}')
                closeGroup();
            else if (c == '\\')
                control();
            else if (c != '\r' && c != '\n')
                textByte(static_cast<std::uint8_t>(c));
        }
        flush();
        settleSurrogate();
        if (!ended_)
            complete_ = false;  // no document, or one cut short
        if (writesHtml())
            out_ = html_->page();
        steps_ += out_.size();
        return {kind_, std::move(out_), complete_};
    }

    std::size_t steps() const { return steps_; }

  private:
    GroupState& state() { return stack_.back(); }
    bool atTopLevel() const { return stack_.size() == 1 && overflow_ == 0; }
    // Encapsulated content is shown as it was kept; only plain RTF becomes a page.
    bool writesHtml() const { return html_ && kind_ == RtfContentKind::Rtf; }
    RtfCharFormat format() const { return stack_.empty() ? RtfCharFormat{} : stack_.back().format; }
    bool inTable() const { return !stack_.empty() && stack_.back().inTable; }

    bool shown() const {
        if (stack_.empty())
            return false;
        const GroupState& s = stack_.back();
        if (s.hidden)
            return false;
        if (kind_ == RtfContentKind::Rtf)
            return true;
        return s.htmlTag || !s.htmlRtf;
    }

    void openGroup() {
        flush();
        skipLeft_ = 0;
        if (stack_.size() < kRtfMaxDepth)
            stack_.push_back(stack_.empty() ? GroupState{} : stack_.back());
        else
            ++overflow_;
        groupStart_ = true;
        star_ = false;
    }

    void closeGroup() {
        flush();
        skipLeft_ = 0;
        groupStart_ = false;
        star_ = false;
        if (overflow_ > 0) {
            --overflow_;
        } else if (stack_.empty()) {
            complete_ = false;  // a close without an open: ignored
        } else {
            stack_.pop_back();
            ended_ = stack_.empty();  // the document's own group is closed
        }
    }

    void control() {
        if (pos_ >= in_.size()) {
            complete_ = false;
            return;
        }
        const char c = in_[pos_];
        if (isLetter(c)) {
            controlWord();
            return;
        }
        ++pos_;
        if (c == '\'') {
            hexByte();
            return;
        }
        if (c == '*') {
            star_ = true;
            return;
        }
        groupStart_ = false;
        star_ = false;
        if (skipUnit())
            return;
        switch (c) {
            case '\\':
            case '{':
            case '}':
                textByte(static_cast<std::uint8_t>(c));
                break;
            case '~':
                emit(0x00A0);
                break;
            case '_':
                emit(0x2011);
                break;
            case '\r':
            case '\n':
                textBreak(Break::Paragraph);
                break;
            default:
                break;  // \- (optional hyphen), \| and the like show nothing
        }
    }

    void hexByte() {
        if (pos_ + 2 > in_.size()) {
            pos_ = in_.size();
            complete_ = false;
            return;
        }
        const int high = hexValue(in_[pos_]);
        const int low = hexValue(in_[pos_ + 1]);
        if (high < 0 || low < 0)
            return;  // not an escape after all: the characters are read as text
        pos_ += 2;
        textByte(static_cast<std::uint8_t>(high * 16 + low));
    }

    void controlWord() {
        const std::size_t start = pos_;
        while (pos_ < in_.size() && isLetter(in_[pos_]) && pos_ - start < kMaxWordLength)
            ++pos_;
        const std::string_view word = in_.substr(start, pos_ - start);
        while (pos_ < in_.size() && isLetter(in_[pos_]))
            ++pos_;
        steps_ += pos_ - start;
        bool negative = false;
        if (pos_ + 1 < in_.size() && in_[pos_] == '-' && isDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        bool hasParam = false;
        std::int64_t param = 0;
        while (pos_ < in_.size() && isDigit(in_[pos_])) {
            // Ten digits hold every 32-bit value; more only make it larger.
            param = std::min<std::int64_t>(param * 10 + (in_[pos_] - '0'), 1'000'000'000'000);
            hasParam = true;
            ++pos_;
            ++steps_;
        }
        if (negative)
            param = -param;
        param = std::clamp<std::int64_t>(param, std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max());
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;
        flush();
        word_ = {word, hasParam, static_cast<std::int32_t>(param)};
        handleWord();
    }

    struct Word {
        std::string_view name;
        bool hasParam = false;
        std::int32_t param = 0;
    };

    void handleWord() {
        const Word& w = word_;
        if (w.name == "bin") {
            skipBinary(w.hasParam ? w.param : 0);
            return;
        }
        const bool opensGroup = groupStart_;
        const bool ignorable = star_;
        groupStart_ = false;
        star_ = false;
        if (stack_.empty())
            return;
        if (ignorable) {
            if (w.name == "htmltag" && kind_ == RtfContentKind::Html && !state().hidden) {
                state().htmlTag = true;
                state().htmlRtf = false;
            } else {
                state().hidden = true;
            }
            return;
        }
        if (opensGroup && isOneOf(w.name, kHiddenDestinations)) {
            state().hidden = true;
            state().fontTable = w.name == "fonttbl";
            return;
        }
        if (w.name == "u") {
            unicode(w.param);
            return;
        }
        if (skipUnit())
            return;
        if (w.name == "uc") {
            state().unicodeSkip = static_cast<std::uint32_t>(std::max<std::int32_t>(w.param, 0));
        } else if (w.name == "htmlrtf") {
            state().htmlRtf = !w.hasParam || w.param != 0;
        } else if (w.name == "fromhtml" || w.name == "fromtext") {
            // Only a declaration in the header counts, before any text is shown.
            if (atTopLevel() && !textSeen_ && kind_ == RtfContentKind::Rtf &&
                (w.name == "fromtext" || (w.hasParam && w.param == 1)))
                kind_ = w.name == "fromtext" ? RtfContentKind::Text : RtfContentKind::Html;
        } else if (w.name == "ansicpg") {
            setCodePage(w.param);
        } else if (w.name == "ansi") {
            setCodePage(1252);
        } else if (w.name == "mac") {
            setCodePage(10000);
        } else if (w.name == "pc") {
            setCodePage(437);
        } else if (w.name == "pca") {
            setCodePage(850);
        } else if (w.name == "tab") {
            textByte('\t');
        } else if (const auto found = std::find_if(std::begin(kBreaks), std::end(kBreaks),
                                                   [&](const auto& b) { return b.word == w.name; });
                   found != std::end(kBreaks)) {
            textBreak(found->kind);
        } else if (!characterState(w)) {
            for (const auto& symbol : kSymbols)
                if (w.name == symbol.word)
                    emit(symbol.codePoint);
        }
    }

    // Fonts, formatting and table paragraphs, kept in the group's state. False for other words.
    bool characterState(const Word& w) {
        GroupState& s = state();
        const bool on = !w.hasParam || w.param != 0;
        if (w.name == "f") {
            if (s.fontTable)
                fonts_.define(w.param);
            else
                s.font = w.param;
        } else if (w.name == "fcharset") {
            if (s.fontTable)
                fonts_.setCharset(w.param);
        } else if (w.name == "cpg") {
            if (s.fontTable)
                fonts_.setCodePage(w.param);
        } else if (w.name == "deff") {
            defaultFont_ = w.param;
        } else if (w.name == "b") {
            s.format.bold = on;
        } else if (w.name == "i") {
            s.format.italic = on;
        } else if (isOneOf(w.name, kUnderlines)) {
            s.format.underline = on;
        } else if (w.name == "ulnone") {
            s.format.underline = false;
        } else if (w.name == "strike" || w.name == "striked") {
            s.format.strike = on;
        } else if (w.name == "plain") {
            s.format = {};
            s.font = kDefaultFont;
        } else if (w.name == "pard") {
            s.inTable = false;
        } else if (w.name == "intbl" || w.name == "trowd") {
            s.inTable = true;
        } else {
            return false;
        }
        return true;
    }

    // The code page of the text now read: the current font's, else the document's.
    std::uint32_t codePage() const {
        std::int32_t font = stack_.empty() ? kDefaultFont : stack_.back().font;
        if (font == kDefaultFont) {
            if (!defaultFont_)
                return codePage_;
            font = *defaultFont_;
        }
        return fonts_.codePage(font).value_or(codePage_);
    }

    // Text keeps the line ends and tabs it always had; a page gets its paragraphs, breaks and
    // table cells.
    void textBreak(Break kind) {
        if (!writesHtml()) {
            if (kind == Break::Cell)
                textByte('\t');
            else if (kind != Break::NestedCell && kind != Break::NestedRow)
                lineEnd();
            return;
        }
        if (!shown())
            return;
        flush();
        settleSurrogate();
        switch (kind) {
            case Break::Paragraph:
                html_->paragraphEnd(inTable());
                break;
            case Break::Line:
            case Break::NestedRow:
                html_->lineBreak(inTable());
                break;
            case Break::Row:
                html_->rowEnd();
                break;
            case Break::Cell:
                html_->cellEnd();
                break;
            case Break::NestedCell:
                html_->text("\t", format(), inTable());
                break;
        }
        // The text has nothing for a nested table's cells, and the kind is settled by the text.
        if (kind != Break::NestedCell && kind != Break::NestedRow)
            textSeen_ = true;
    }

    void setCodePage(std::int32_t codePage) {
        if (codePage > 0 && pst::iconvNameOfCodePage(static_cast<std::uint32_t>(codePage)))
            codePage_ = static_cast<std::uint32_t>(codePage);
    }

    void skipBinary(std::int32_t count) {
        const auto left = in_.size() - pos_;
        const auto wanted = static_cast<std::size_t>(std::max<std::int32_t>(count, 0));
        if (wanted > left)
            complete_ = false;
        pos_ += std::min(wanted, left);
    }

    // A character of the fallback that follows \uN: counted off and not shown.
    bool skipUnit() {
        if (skipLeft_ == 0)
            return false;
        --skipLeft_;
        return true;
    }

    void unicode(std::int32_t value) {
        const std::uint32_t skip = stack_.empty() ? 1 : state().unicodeSkip;
        if (!skipUnit() && shown()) {
            std::uint32_t unit = value < 0 ? static_cast<std::uint32_t>(value + 65536)
                                           : static_cast<std::uint32_t>(value);
            if (unit > 0xFFFF)
                unit = utf::kReplacement;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                settleSurrogate();
                highSurrogate_ = unit;
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                const bool paired = highSurrogate_ != 0;
                const char32_t combined =
                    paired ? 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00)
                           : utf::kReplacement;
                highSurrogate_ = 0;
                emit(combined);
            } else if (unit != 0) {
                emit(unit);
            }
        }
        skipLeft_ = skip;
    }

    void textByte(std::uint8_t byte) {
        groupStart_ = false;
        star_ = false;
        if (skipUnit() || byte == 0 || !shown())
            return;
        settleSurrogate();
        pending_.push_back(static_cast<char>(byte));
    }

    void lineEnd() {
        if (kind_ == RtfContentKind::Rtf)
            emitAscii("\n");
        else
            emitAscii("\r\n");
    }

    void emitAscii(std::string_view text) {
        if (!shown())
            return;
        flush();
        settleSurrogate();
        put(text);
        textSeen_ = true;
    }

    void emit(char32_t codePoint) {
        if (!shown())
            return;
        flush();
        if (codePoint < 0xD800 || codePoint > 0xDFFF)
            settleSurrogate();
        std::string utf8;
        utf::appendUtf8(utf8, codePoint);
        put(utf8);
        textSeen_ = true;
    }

    // A high surrogate not followed by its low half.
    void settleSurrogate() {
        if (highSurrogate_ == 0)
            return;
        highSurrogate_ = 0;
        std::string utf8;
        utf::appendUtf8(utf8, utf::kReplacement);
        put(utf8);
        textSeen_ = true;
    }

    // Shown text, UTF-8: as it is, or escaped into the page in the current formatting.
    void put(std::string_view utf8) {
        if (writesHtml())
            html_->text(utf8, format(), inTable());
        else
            out_ += utf8;
    }

    // The 8-bit text read so far, in its font's code page. Bytes are kept together until
    // something else comes so that a double-byte character split over two escapes stays whole.
    void flush() {
        if (pending_.empty())
            return;
        steps_ += pending_.size();
        if (utf::isAscii(pending_))
            put(pending_);
        else
            put(converter_.toUtf8(pending_, codePage()));
        pending_.clear();
        textSeen_ = true;
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    std::vector<GroupState> stack_;
    std::size_t overflow_ = 0;  // groups opened past the depth bound
    bool groupStart_ = false;
    bool star_ = false;
    bool ended_ = false;
    bool complete_ = true;
    bool textSeen_ = false;
    RtfContentKind kind_ = RtfContentKind::Rtf;
    std::uint32_t codePage_ = pst::kDefaultCodePage;
    RtfFontTable fonts_;
    std::optional<std::int32_t> defaultFont_;
    std::uint32_t skipLeft_ = 0;
    char32_t highSurrogate_ = 0;
    Word word_;
    std::string pending_;
    std::string out_;
    pst::CodePageConverter converter_;
    std::optional<RtfHtmlWriter> html_;
    std::size_t steps_ = 0;
};

}  // namespace

RtfContent readRtf(std::string_view rtf) {
    return Reader(rtf, Output::Text).run();
}

RtfContent readRtfForDisplay(std::string_view rtf) {
    return Reader(rtf, Output::Display).run();
}

RtfContent readRtfForDisplay(std::string_view rtf, std::size_t& steps) {
    Reader reader(rtf, Output::Display);
    RtfContent content = reader.run();
    steps = reader.steps();
    return content;
}

}  // namespace velmarq::store

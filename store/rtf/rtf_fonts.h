// The fonts of an RTF document as far as its text needs them: which code page a font's 8-bit
// characters are in, from the font table's \fcharsetN or \cpgN.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

namespace velmarq::store {

// The Windows code page of an RTF (and GDI) character set number, when the set names one this
// build converts; nothing for the default and symbol sets and for unknown numbers.
std::optional<std::uint32_t> codePageOfCharset(std::int32_t charset);

class RtfFontTable {
  public:
    // A document names at most this many fonts; further definitions are ignored.
    static constexpr std::size_t kMaxFonts = 4096;

    // \fN inside the font table: the entry the following \fcharsetN and \cpgN describe.
    void define(std::int32_t font);
    void setCharset(std::int32_t charset);
    void setCodePage(std::int32_t codePage);

    // The code page of the font's characters: its \cpgN, else its \fcharsetN, else nothing (the
    // document's own code page then holds).
    std::optional<std::uint32_t> codePage(std::int32_t font) const;

  private:
    struct Entry {
        std::optional<std::uint32_t> fromCharset;
        std::optional<std::uint32_t> fromCodePage;
    };
    Entry* current();

    std::map<std::int32_t, Entry> fonts_;
    std::optional<std::int32_t> defining_;
};

}  // namespace velmarq::store

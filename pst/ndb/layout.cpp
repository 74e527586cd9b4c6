#include "pst/ndb/layout.h"

namespace velmarq::pst {

namespace {

// Field offsets as Outlook writes them ([MS-PST] 2.2.2.6 HEADER, 2.2.2.7 pages, 2.2.2.8 blocks).
// The 4 KB layout keeps the 16 Unicode trailer bytes and adds 8: a word, cbInflated and 4 more.
constexpr Layout kAnsi{LayoutKind::Ansi,
                       4,
                       64,
                       BtPageShape{512, 496, 496, 497, 1, 498, 499, 499, 500, 502, 508, 504, 500},
                       BlockTrailerShape{12, 0, 2, 8, 4, 0, 4},
                       HeaderShape{188, 192, 196, 461, 14},
                       12,
                       12,
                       16,
                       31,
                       41,
                       41,
                       8192 - 12};

constexpr Layout kUnicode{
    LayoutKind::Unicode,
    8,
    64,
    BtPageShape{512, 488, 488, 489, 1, 490, 491, 491, 496, 498, 500, 504, 496},
    BlockTrailerShape{16, 0, 2, 4, 8, 0, 0},
    HeaderShape{224, 232, 240, 513, 23},
    24,
    24,
    32,
    15,
    20,
    20,
    8192 - 16};

constexpr Layout kUnicode4k{
    LayoutKind::Unicode4k,
    8,
    512,
    BtPageShape{4096, 4056, 4056, 4058, 2, 4060, 4061, 4062, 4072, 4074, 4076, 4080, 4072},
    BlockTrailerShape{24, 0, 2, 4, 8, 18, 8},
    HeaderShape{224, 232, 240, 513, 36},
    24,
    24,
    32,
    126,
    169,
    169,
    65536 - 24};

}  // namespace

std::uint64_t Layout::blockSpan(std::uint32_t cb) const {
    const std::uint64_t raw = std::uint64_t{cb} + trailer.size;
    return (raw + blockAlignment - 1) / blockAlignment * blockAlignment;
}

const Layout& Layout::ansi() {
    return kAnsi;
}
const Layout& Layout::unicode() {
    return kUnicode;
}
const Layout& Layout::unicode4k() {
    return kUnicode4k;
}

const Layout* Layout::forKind(PstKind kind, bool unicode4kPages) {
    switch (kind) {
        case PST_KIND_ANSI:
            return &kAnsi;
        case PST_KIND_UNICODE:
            return unicode4kPages ? &kUnicode4k : &kUnicode;
        case PST_KIND_NONE:
            break;
    }
    return nullptr;
}

const char* layoutName(LayoutKind kind) {
    switch (kind) {
        case LayoutKind::Ansi:
            return "ANSI";
        case LayoutKind::Unicode:
            return "Unicode";
        case LayoutKind::Unicode4k:
            return "Unicode 4 KB";
    }
    return "?";
}

}  // namespace velmarq::pst

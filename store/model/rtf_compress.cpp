#include "store/model/rtf_compress.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pst/core/endian.h"
#include "pst/ndb/crc.h"
#include "pst/text/rtf_dictionary.h"

namespace velmarq::store {
namespace {

constexpr std::uint32_t kCompressed = 0x75465A4C;  // "LZFu"
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kWindow = pst::kRtfDictionarySize;
constexpr std::size_t kWindowMask = kWindow - 1;
constexpr std::size_t kMinMatch = 3;  // a 2-byte reference saves nothing over two literals
constexpr std::size_t kMaxMatch = 17;
constexpr std::size_t kHashBits = 14;
constexpr std::size_t kHashMask = (std::size_t{1} << kHashBits) - 1;
// Candidates looked at per position: enough for RTF's repeated control words, and linear time.
constexpr int kChainLimit = 48;
constexpr std::int64_t kNone = -1;

// The output: groups of a control byte and up to eight tokens, bit i set for a reference.
class TokenWriter {
  public:
    explicit TokenWriter(Bytes& out) : out_(out) {}
    void literal(std::uint8_t byte) {
        next(false);
        out_.push_back(byte);
    }
    void reference(std::size_t offset, std::size_t length) {
        next(true);
        const auto token = static_cast<std::uint16_t>((offset << 4) | (length - 2));
        out_.push_back(static_cast<std::uint8_t>(token >> 8));
        out_.push_back(static_cast<std::uint8_t>(token));
    }

  private:
    void next(bool isReference) {
        if (bit_ == 8) {
            control_ = out_.size();
            out_.push_back(0);
            bit_ = 0;
        }
        if (isReference)
            out_[control_] = static_cast<std::uint8_t>(out_[control_] | (1u << bit_));
        ++bit_;
    }

    Bytes& out_;
    std::size_t control_ = 0;
    int bit_ = 8;
};

// The dictionary as one history: the preloaded bytes, then the RTF. A position p of the history
// sits in dictionary slot p mod 4096; a reference may start at any position still in the window
// other than the one about to be written (that offset marks the end), and may run into the bytes
// it writes, as the reader copies byte by byte.
class Matcher {
  public:
    explicit Matcher(const std::vector<std::uint8_t>& history)
        : h_(history), head_(kHashMask + 1, kNone), prev_(kWindow, kNone) {}

    struct Match {
        std::size_t start = 0;
        std::size_t length = 0;
    };

    Match longestAt(std::size_t cur) {
        insertBefore(cur);
        Match best;
        if (cur + kMinMatch > h_.size())
            return best;
        const std::size_t most = std::min(kMaxMatch, h_.size() - cur);
        std::int64_t s = head_[hashAt(cur)];
        for (int tries = 0; s != kNone && tries < kChainLimit; ++tries) {
            const auto start = static_cast<std::size_t>(s);
            if (start + kWindow <= cur)
                break;
            std::size_t length = 0;
            while (length < most && h_[start + length] == h_[cur + length])
                ++length;
            if (length > best.length) {
                best = {start, length};
                if (length == most)
                    break;
            }
            const std::int64_t next = prev_[start & kWindowMask];
            if (next >= s)
                break;
            s = next;
        }
        if (best.length < kMinMatch)
            best.length = 0;
        return best;
    }

  private:
    std::size_t hashAt(std::size_t p) const {
        return ((std::size_t{h_[p]} << 10) ^ (std::size_t{h_[p + 1]} << 5) ^ h_[p + 2]) & kHashMask;
    }
    void insertBefore(std::size_t cur) {
        for (; inserted_ < cur && inserted_ + kMinMatch <= h_.size(); ++inserted_) {
            const std::size_t hash = hashAt(inserted_);
            prev_[inserted_ & kWindowMask] = head_[hash];
            head_[hash] = static_cast<std::int64_t>(inserted_);
        }
    }

    const std::vector<std::uint8_t>& h_;
    std::vector<std::int64_t> head_;
    std::vector<std::int64_t> prev_;
    std::size_t inserted_ = 0;
};

}  // namespace

Bytes compressRtf(std::string_view rtf) {
    const std::string_view preload = pst::kRtfInitialDictionary;
    std::vector<std::uint8_t> history(preload.size() + rtf.size());
    std::copy(preload.begin(), preload.end(), history.begin());
    std::copy(rtf.begin(), rtf.end(),
              history.begin() + static_cast<std::ptrdiff_t>(preload.size()));

    Bytes value(kHeaderSize);
    value.reserve(kHeaderSize + rtf.size() / 2 + 64);
    TokenWriter tokens(value);
    Matcher matcher(history);
    std::size_t cur = preload.size();
    while (cur < history.size()) {
        const Matcher::Match match = matcher.longestAt(cur);
        if (match.length == 0) {
            tokens.literal(history[cur]);
            ++cur;
            continue;
        }
        tokens.reference(match.start & kWindowMask, match.length);
        cur += match.length;
    }
    // The end: a reference to the slot the next byte would be written to.
    tokens.reference(cur & kWindowMask, 2);

    const std::span<const std::uint8_t> compressed = std::span(value).subspan(kHeaderSize);
    pst::storeLe<std::uint32_t>(value, 0, static_cast<std::uint32_t>(compressed.size() + 12));
    pst::storeLe<std::uint32_t>(value, 4, static_cast<std::uint32_t>(rtf.size()));
    pst::storeLe<std::uint32_t>(value, 8, kCompressed);
    pst::storeLe<std::uint32_t>(value, 12, pst::ComputePstCrc(compressed));
    return value;
}

}  // namespace velmarq::store

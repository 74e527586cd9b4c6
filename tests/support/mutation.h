// Deterministic damage for robustness tests: a case is reproduced by its seed alone, on any
// machine (std:: distributions differ between libraries, so none is used).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/probes/probe_support.h"

namespace velmarq::test {

// splitmix64: small, fast and well mixed.
class SeededRandom {
  public:
    explicit SeededRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // Uniform enough in [0, bound); bound must not be 0.
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }

  private:
    std::uint64_t state_;
};

enum class MutationKind : std::uint8_t {
    FlipBits,     // a few single bits at scattered places
    Zeros,        // a range overwritten with 0x00
    Ones,         // ... with 0xFF
    RandomBytes,  // ... with random bytes
    CopyRange,    // one range copied over another
    Truncate,     // the file cut short
    ZeroPage512,  // a whole 512-byte page zeroed
    ZeroPage4k,   // a whole 4 KB page zeroed
};

struct Mutation {
    MutationKind kind = MutationKind::FlipBits;
    std::uint64_t offset = 0;  // first byte changed; the new size for Truncate
    std::uint64_t length = 0;  // bytes changed; the number of bits for FlipBits
    std::uint64_t source = 0;  // CopyRange: where the copied bytes came from
};

// "zeros 0x40 bytes at 0x7e00; truncate to 0x1f3"
std::string describeMutations(const std::vector<Mutation>& mutations);

// Applies one to four mutations drawn from random and returns them. The file never grows. Half of
// the damage lands within 64 bytes of a multiple of 512, where headers, page trailers and block
// trailers sit, so that a few thousand cases reach the fields parsers judge.
std::vector<Mutation> mutateBytes(std::vector<std::uint8_t>& bytes, SeededRandom& random);

// Flips `count` single bits, placed as mutateBytes places its damage; the mutation names the
// first. The bytes must not be empty.
Mutation flipBits(std::vector<std::uint8_t>& bytes, SeededRandom& random, std::uint64_t count);

// Where mutated differs from original, for ProbeInput::changed: sorted, disjoint ranges, bytes cut
// off the end forming the last one; differences less than 64 bytes apart share a range.
std::vector<ByteRange> changedRanges(std::span<const std::uint8_t> original,
                                     std::span<const std::uint8_t> mutated);

// The seed of one case: a function of the base seed, the seed file's name and the case number
// only, so that a case does not depend on which others run.
std::uint64_t mutationCaseSeed(std::uint64_t baseSeed, std::string_view seedName,
                               std::uint64_t caseNumber);

}  // namespace velmarq::test

// One probe per parser. Each runs its parser wherever the parser could be asked to look in the
// input and records every invariant broken; a crash, a hang or an unbounded allocation is a
// failure by itself. A new parser adds its probe here and one line to the mutation test's targets.
#pragma once

#include "tests/support/probes/probe_support.h"

namespace velmarq::test {

// parseHeader with each layout: accepted exactly when the magic is there and the bytes reach the
// last field read.
void probeHeader(const ProbeInput& input, ProbeReport& report);

// parseBtPageTrailer on every page-aligned page of each layout (the last one may be short), and
// the entries its counts describe: an entry parses exactly when it lies inside the page's entry
// area and holds the bytes found there.
void probeBtPages(const ProbeInput& input, ProbeReport& report);

// parseBlockTrailer and isPlausibleTrailer at every 16-byte grid position of each layout: a
// trailer parses exactly when its bytes are there, and a plausible one describes a block that fits
// the layout and starts before it.
void probeBlockTrailers(const ProbeInput& input, ProbeReport& report);

// DetectPstFormat on input.path (holding input.bytes): the verdict follows the votes, and the votes
// agree with a walk over the same bytes in memory.
void probeFormatDetection(const ProbeInput& input, ProbeReport& report);

// The normal scan of input.path in the layout detection finds (Unicode when none): blocks filed
// by the rules, a node tree whose walks end and whose child counts hold, and every node's data and
// sub-node blocks read back through block access within their limits.
void probeNormalScan(const ProbeInput& input, ProbeReport& report);

// DecodeCompressedRtf on the input and on every value whose COMPTYPE appears in it (up to a
// bound): a result exactly for LZFu and MELA, the entry points agreeing, MELA as stored, LZFu
// within 8 times its tokens with every group closed, and a value cut in half giving the start of
// the same text.
void probeCompressedRtf(const ProbeInput& input, ProbeReport& report);

// BuildTreeIndex (the "Advance Scan") on input.path with each layout: the outcome agrees with what
// the index holds, the node tree is sound with unique ids below the root bound, records link only
// to blocks of the list, and the page reads stay within what the walk's bounds allow.
void probeTreeWalk(const ProbeInput& input, ProbeReport& report);

}  // namespace velmarq::test

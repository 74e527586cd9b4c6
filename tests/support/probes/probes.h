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

// readRtf on the input as RTF and on the RTF of a compressed value at its start: at most three
// bytes of UTF-8 text per byte of RTF, and bytes after a complete document change nothing.
// readRtfForDisplay on the same: its kind and flag are readRtf's, encapsulated content is the
// same, and the page of plain RTF stays within its bound, is UTF-8, nests only the writer's own
// elements, leaves no markup character raw and shows the same characters as the text.
void probeRtfReader(const ProbeInput& input, ProbeReport& report);

// BuildTreeIndex (the "Advance Scan") on input.path with each layout: the outcome agrees with what
// the index holds, the node tree is sound with unique ids below the root bound, records link only
// to blocks of the list, and the page reads stay within what the walk's bounds allow.
void probeTreeWalk(const ProbeInput& input, ProbeReport& report);

// The sub-node tree readers on every node record of the normal scan's index: entries name blocks
// of the index, every entry lies inside its parent's subtree and is found by its own nid.
void probeSubnodeLists(const ProbeInput& input, ProbeReport& report);

// The heap parser through both node readers on every node record and its sub-nodes, with the
// file's name-to-id map: a property context is one row, no row has more cells than columns, no
// cell without a value holds bytes, objects name entries of the list, values stay under the cap.
void probeHeapNodes(const ProbeInput& input, ProbeReport& report);

// DecodeTreeNode on every node record with both procedures' profiles: text is UTF-8, an
// attachment's count is its content's size, embedded messages stay within the depth bound.
void probeItemDecoding(const ProbeInput& input, ProbeReport& report);

// The heap parser over the bytes alone, cut into pages, with sub-nodes cut from the same bytes
// and the same bytes read as a name-to-id map: the invariants above.
void probeHeapBytes(const ProbeInput& input, ProbeReport& report);

}  // namespace velmarq::test

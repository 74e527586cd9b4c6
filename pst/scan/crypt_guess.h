// The encoding of a file's data blocks, guessed from the first node data blocks an index holds:
// what the normal scan relies on, and what the "Advance Scan" falls back on when the header's
// bCryptMethod names no known encoding.
#pragma once

#include "platform/source_file.h"
#include "pst/index/pst_index.h"

namespace velmarq::pst {

// Reads the first bytes of a few node data blocks and compares them with the shapes a heap header
// has unencoded, permuted and cyclic-encoded. Ends after five matches.
CryptMethod GuessCryptMethod(const PstIndex& index, platform::SourceFile& file);

}  // namespace velmarq::pst

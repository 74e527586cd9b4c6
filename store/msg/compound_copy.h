// Compound files that come in whole (an attachment's OLE object), read through libgsf: a check
// that every byte of one can be read, and a copy of its tree into the file being written.
#pragma once

#include <span>
#include <string>

#include "store/msg/compound_file.h"

namespace velmarq::store::msg {

// True when the bytes read as a compound file, every storage and stream of it, under names a
// copy can carry.
bool isCopyableCompoundFile(std::span<const std::uint8_t> bytes);

// Adds the storage `name` to `parent`, holding the whole tree of the compound file `file` (its
// class id, storages and streams). False, with nothing added, when the bytes are not a compound
// file; throws StoreError (Io) when a part of it cannot be read.
bool copyCompoundFile(CompoundStorage& parent, const std::string& name,
                      std::span<const std::uint8_t> file);

}  // namespace velmarq::store::msg

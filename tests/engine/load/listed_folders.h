// Where a tree load listed each item: the path of the folder selected when the item came, made of
// the announced folders' names below the file's root folder (which pffexport's paths leave out).
#pragma once

#include <string>
#include <vector>

#include "tests/engine/core/recording_sink.h"
#include "tests/support/reader_items.h"

namespace velmarq::engine::test {

// Every item the sink received, with the path of the folder selected at the time ("" when none).
velmarq::test::FiledItems FiledBy(const RecordingSink& sink);

// The path of every folder the sink was told of, made as FiledBy makes them, sorted; the root
// folder's own (empty) path is left out.
std::vector<std::string> FolderPathsOf(const RecordingSink& sink);

}  // namespace velmarq::engine::test

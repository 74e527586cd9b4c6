// A new file holding given bytes, written through the output rules of TemporaryOutputFile: a
// temporary name beside the final one, renamed onto it without replacing anything when complete.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "store/pst/output_sink.h"

namespace velmarq::store {

// Throws StoreError (OutputFile) when the file cannot be created, written, flushed or renamed,
// or when path exists already; nothing is left behind then.
void writeNewFile(const std::filesystem::path& path, std::string_view content,
                  const OutputWrap& wrap = {});

}  // namespace velmarq::store

// The values pffexport prints for an item: the "Name:<tabs>value" lines of its item file
// ("Appointment.txt", "Task.txt", ...), and its times as FILETIMEs.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine_records.h"

namespace velmarq::engine::test {

using ExportedFields = std::map<std::string, std::string>;

// The lines of one item file; the first of a name wins.
ExportedFields ReadExportedFields(const std::filesystem::path& path);
// Every item file of that name below root.
std::vector<ExportedFields> ExportedItems(const std::filesystem::path& root,
                                          const std::string& file);
// A time as pffexport prints it ("Aug 19, 2004 18:30:00.000000000 UTC"); nothing when the field
// is missing or reads otherwise.
std::optional<FileTime> ExportedTime(const ExportedFields& fields, const std::string& name);

}  // namespace velmarq::engine::test

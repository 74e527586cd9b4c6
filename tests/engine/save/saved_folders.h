// The folders of a source file and of the PST saved from it, as pffexport exports them: the saved
// file's top folder must hold the folders of the source's mail root, no more and no fewer, and
// what lay beside the mail root must lie beside the top folder.
#pragma once

#include <filesystem>
#include <string>

namespace velmarq::engine::test {

// The differences, one a line ("" when none). `sourceMailRoot` is the name of the source's mail
// root folder; folders the save makes for items whose folder was lost ("Lost&Found...") are not
// counted. A source pffexport cannot read is not compared.
std::string CompareSavedFolders(const std::filesystem::path& source,
                                const std::string& sourceMailRoot,
                                const std::filesystem::path& saved,
                                const std::filesystem::path& workDir);

}  // namespace velmarq::engine::test

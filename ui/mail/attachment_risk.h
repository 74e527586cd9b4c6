// Which attachment files may run code when the desktop opens them: programs, installers, scripts,
// launchers and shortcuts, pages that can run script, documents with macros. Judged from the file
// written (its name's extension, and the type its content shows), never from the name the mailbox
// gives it.
#pragma once

#include <QString>

#include <filesystem>
#include <span>

namespace velmarq::ui {

// The extensions (lower case, without the dot) that mark a risky file.
std::span<const char* const> RiskyExtensions();
// The types that mark a risky file, themselves or as a type's ancestor.
std::span<const char* const> RiskyMimeTypes();

// True for a file of a risky extension, or whose extension's type or content type is risky (the
// content is read only from a regular file).
bool IsRiskyAttachment(const std::filesystem::path& file);

}  // namespace velmarq::ui

// A line the process prints if it dies while the note is set: a crash in a sweep of thousands of
// cases then names its case. One note at a time.
#pragma once

#include <string_view>

namespace velmarq::test {

class CrashNote {
  public:
    // Keeps the first 2 KB of text for the dying process to print.
    explicit CrashNote(std::string_view text);
    ~CrashNote();
    CrashNote(const CrashNote&) = delete;
    CrashNote& operator=(const CrashNote&) = delete;
};

}  // namespace velmarq::test

// The independent reader readpst (Debian pst-utils) as an oracle: it writes every item of a PST as
// a file of its own (mail as RFC 822 text, appointments and tasks as iCalendar, contacts as vCard)
// that tests compare with what our readers find.
#pragma once

#include <filesystem>

namespace velmarq::test {

struct ReadpstExport {
    bool succeeded = false;      // readpst ran and exited 0
    std::filesystem::path root;  // the folder it wrote into
};

// Runs `readpst -S -D -cv -8` in one process on the file, writing into target (created).
ReadpstExport runReadpst(const std::filesystem::path& pst, const std::filesystem::path& target);

}  // namespace velmarq::test

// The one failure the PST writer reports: what it was doing, the system's error number when the
// system refused, and whether it was the file format's size limit rather than the disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace velmarq::store {

class PstWriteError : public std::runtime_error {
  public:
    enum class Reason : std::uint8_t {
        Output,     // the file could not be created, written, flushed or renamed
        SizeLimit,  // the file would cross the largest size its layout allows
    };

    // The message ends with the system's words for errorNumber, so that whoever shows it names
    // the cause (a full or read-only disk), not only the file. file: the output file's final
    // name, when the failure is of one.
    explicit PstWriteError(const std::string& what, int errorNumber = 0,
                           Reason reason = Reason::Output, std::filesystem::path file = {})
        : std::runtime_error(errorNumber == 0 ? what : what + ": " + SystemWords(errorNumber)),
          errorNumber_(errorNumber),
          reason_(reason),
          file_(std::move(file)) {}

    int errorNumber() const { return errorNumber_; }  // errno, or 0 when no call failed
    Reason reason() const { return reason_; }
    const std::filesystem::path& file() const { return file_; }

  private:
    static std::string SystemWords(int errorNumber) {
        return std::error_code(errorNumber, std::generic_category()).message();
    }

    int errorNumber_;
    Reason reason_;
    std::filesystem::path file_;
};

}  // namespace velmarq::store

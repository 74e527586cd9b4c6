// The one failure the PST writer reports: what it was doing, the system's error number when the
// system refused, and whether it was the file format's size limit rather than the disk.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace velmarq::store {

class PstWriteError : public std::runtime_error {
  public:
    enum class Reason : std::uint8_t {
        Output,     // the file could not be created, written, flushed or renamed
        SizeLimit,  // the file would cross the largest size its layout allows
    };

    explicit PstWriteError(const std::string& what, int errorNumber = 0,
                           Reason reason = Reason::Output)
        : std::runtime_error(what), errorNumber_(errorNumber), reason_(reason) {}

    int errorNumber() const { return errorNumber_; }  // errno, or 0 when no call failed
    Reason reason() const { return reason_; }

  private:
    int errorNumber_;
    Reason reason_;
};

}  // namespace velmarq::store

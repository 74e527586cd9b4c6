// The one failure the PST writer reports: what it was doing, and the system's error number when
// the system refused.
#pragma once

#include <stdexcept>
#include <string>

namespace velmarq::store {

class PstWriteError : public std::runtime_error {
  public:
    explicit PstWriteError(const std::string& what, int errorNumber = 0)
        : std::runtime_error(what), errorNumber_(errorNumber) {}

    int errorNumber() const { return errorNumber_; }  // errno, or 0 when no call failed

  private:
    int errorNumber_;
};

}  // namespace velmarq::store

// What the recording fake keeps of each call, and the failures planted in it.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/model/store_error.h"

namespace velmarq::store::fake {

struct RecordedCall {
    std::string target;     // "session", "store", "folder Top of Personal Folders/Inbox",
                            // "item 3", "item 3 attachment 0"
    std::string operation;  // "item.setField" (fake_session.h lists them)
    std::vector<std::string> args;
    bool failed = false;  // a planted failure was thrown instead
};

class CallLog {
  public:
    // Records the call, then throws StoreError with the planted code when a planted failure
    // applies to it.
    void record(std::string target, std::string_view operation, std::vector<std::string> args);

    // Fails the n-th call (from 1) of the operation, counted from the start of the log. A code
    // such as OutputFile stands for the output file failing at that call.
    void failNth(std::string_view operation, std::size_t n,
                 StoreErrorCode code = StoreErrorCode::Injected);
    // Fails every call of the operation from now on.
    void failEvery(std::string_view operation, StoreErrorCode code = StoreErrorCode::Injected);
    void clearFailures();

    const std::vector<RecordedCall>& calls() const { return calls_; }
    std::vector<RecordedCall> callsOf(std::string_view operation) const;
    std::size_t countOf(std::string_view operation) const;
    // One line per call, "item 1: item.setField(0x0037001E, text \"Hi\")", for failure messages.
    std::string text() const;

  private:
    std::vector<RecordedCall> calls_;
    std::map<std::string, std::size_t, std::less<>> counts_;
    std::map<std::pair<std::string, std::size_t>, StoreErrorCode, std::less<>> nth_;
    std::map<std::string, StoreErrorCode, std::less<>> every_;
};

}  // namespace velmarq::store::fake

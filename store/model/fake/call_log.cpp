#include "store/model/fake/call_log.h"

#include <optional>

namespace velmarq::store::fake {

void CallLog::record(std::string target, std::string_view operation,
                     std::vector<std::string> args) {
    const std::size_t n = ++counts_[std::string(operation)];
    std::optional<StoreErrorCode> code;
    if (const auto every = every_.find(operation); every != every_.end())
        code = every->second;
    else if (const auto nth = nth_.find(std::make_pair(std::string(operation), n));
             nth != nth_.end())
        code = nth->second;
    calls_.push_back(
        {std::move(target), std::string(operation), std::move(args), code.has_value()});
    if (code)
        throw StoreError(*code,
                         "planted failure of " + std::string(operation) + " #" + std::to_string(n));
}

void CallLog::failNth(std::string_view operation, std::size_t n, StoreErrorCode code) {
    nth_.insert_or_assign(std::make_pair(std::string(operation), n), code);
}

void CallLog::failEvery(std::string_view operation, StoreErrorCode code) {
    every_.insert_or_assign(std::string(operation), code);
}

void CallLog::clearFailures() {
    nth_.clear();
    every_.clear();
}

std::vector<RecordedCall> CallLog::callsOf(std::string_view operation) const {
    std::vector<RecordedCall> found;
    for (const auto& call : calls_)
        if (call.operation == operation)
            found.push_back(call);
    return found;
}

std::size_t CallLog::countOf(std::string_view operation) const {
    const auto it = counts_.find(operation);
    return it == counts_.end() ? 0 : it->second;
}

std::string CallLog::text() const {
    std::string out;
    for (const auto& call : calls_) {
        out += call.target + ": " + call.operation + "(";
        for (std::size_t i = 0; i < call.args.size(); ++i)
            out += (i ? ", " : "") + call.args[i];
        out += call.failed ? ") FAILED\n" : ")\n";
    }
    return out;
}

}  // namespace velmarq::store::fake

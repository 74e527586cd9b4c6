#include "tests/engine/write/put_calls.h"

#include <map>

namespace velmarq::engine::test {

void PrintTo(const Call& call, std::ostream* out) {
    *out << call.operation;
    for (const std::string& arg : call.args)
        *out << " " << arg.substr(0, 40);
}

bool IsPut(const std::string& operation) {
    return operation == "item.set" || operation == "item.setField" ||
           operation == "item.setClassField" || operation == "item.setContactPicture" ||
           operation == "recipients.add" || operation == "attachments.addBytes";
}

std::vector<Call> PutCalls(const store::fake::CallLog& log) {
    std::vector<Call> puts;
    for (const auto& call : log.calls())
        if (!call.failed && IsPut(call.operation))
            puts.push_back({call.operation, call.args});
    return puts;
}

bool EndsTheWriter(const Call& call) {
    return (call.operation == "item.set" && call.args.at(0) == "MessageClass") ||
           (call.operation == "item.setField" && call.args.at(0) == "0x0E070003");
}

std::vector<Call> PutsByType(const store::fake::CallLog& log) {
    std::vector<Call> puts = PutCalls(log);
    for (Call& put : puts)
        if (put.operation == "item.setField" && put.args.at(0).size() == 10 &&
            std::stoul(put.args[0].substr(2, 4), nullptr, 16) >= 0x8000)
            put.args[0] = "named " + put.args[0].substr(6);
    return puts;
}

std::vector<NumberedCall> NumberedCalls(const store::fake::CallLog& log) {
    std::map<std::string, std::size_t> seen;
    std::vector<NumberedCall> out;
    for (const auto& call : log.calls())
        out.push_back({{call.operation, call.args}, ++seen[call.operation]});
    return out;
}

namespace {

// Walks the log counting calls per operation; stops at the first call `pick` accepts.
template <class Pick>
std::optional<NthCall> firstCall(const store::fake::CallLog& log, Pick pick) {
    std::map<std::string, std::size_t> seen;
    for (const auto& call : log.calls()) {
        const std::size_t nth = ++seen[call.operation];
        if (pick(call))
            return NthCall{call.operation, nth};
    }
    return std::nullopt;
}

}  // namespace

std::optional<NthCall> CallOf(const store::fake::CallLog& log, std::string_view operation,
                              std::string_view firstArg) {
    return firstCall(log, [&](const auto& call) {
        return call.operation == operation && !call.args.empty() && call.args[0] == firstArg;
    });
}

std::optional<NthCall> NamedPutOf(const store::fake::CallLog& log, std::string_view keyText) {
    bool looked = false;
    return firstCall(log, [&](const auto& call) {
        if (call.operation == "item.namedPropertyTag" && !call.args.empty() &&
            call.args[0] == keyText)
            looked = true;
        return looked && IsPut(call.operation);
    });
}

}  // namespace velmarq::engine::test

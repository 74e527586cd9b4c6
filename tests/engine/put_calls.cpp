/*
 * Reduces the fake store's call log to the successful calls that put data into an item, in log
 * order, so tests can compare what writers stored. It also prints a call briefly for failure
 * messages and recognises the property put that ends a writer.
 */
#include "tests/engine/put_calls.h"

namespace velmarq::engine::test {

void PrintTo(const Call& call, std::ostream* out) {
    *out << call.operation;
    for (const std::string& arg : call.args)
        *out << " " << arg.substr(0, 40);
}

bool IsPut(const std::string& operation) {
    return operation == "item.set" || operation == "item.setField" ||
           operation == "recipients.add" || operation == "attachments.addBytes";
}

std::vector<Call> PutCalls(const store::fake::CallLog& log) {
    std::vector<Call> puts;
    for (const auto& call : log.calls())
        if (!call.failed && IsPut(call.operation))
            puts.push_back({call.operation, call.args});
    return puts;
}

// The operation is tested first, so at(0) is reached only for calls that name a property.
bool EndsTheWriter(const Call& call) {
    return (call.operation == "item.set" && call.args.at(0) == "MessageClass") ||
           (call.operation == "item.setField" && call.args.at(0) == "0x0E070003");
}

}  // namespace velmarq::engine::test

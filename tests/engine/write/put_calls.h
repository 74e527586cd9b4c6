// The puts a writer made, read from the recording fake's call log, for tests that plant a failure
// and compare what was put with and without it.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "store/model/fake/call_log.h"

namespace velmarq::engine::test {

struct Call {
    std::string operation;
    std::vector<std::string> args;
    bool operator==(const Call&) const = default;
};

void PrintTo(const Call& call, std::ostream* out);

// Property puts, recipients added and attachments added by value.
bool IsPut(const std::string& operation);
// The puts that did not fail, in order.
std::vector<Call> PutCalls(const store::fake::CallLog& log);
// The class and flags puts: when they fail the item is not written.
bool EndsTheWriter(const Call& call);
// The puts made, named properties shown by their type only: their ids are handed out in the
// order first asked, so a failed lookup shifts the ids after it.
std::vector<Call> PutsByType(const store::fake::CallLog& log);

// The calls of the log in order, each with its count among calls of its operation.
struct NumberedCall {
    Call call;
    std::size_t nth;
};
std::vector<NumberedCall> NumberedCalls(const store::fake::CallLog& log);

// One call of a run, as failNth counts it: the nth call of its operation.
struct NthCall {
    std::string operation;
    std::size_t nth = 0;
};
// The first call of that operation whose first argument is `firstArg`.
std::optional<NthCall> CallOf(const store::fake::CallLog& log, std::string_view operation,
                              std::string_view firstArg);
// The put of a named property: the first property put after the lookup of that key.
std::optional<NthCall> NamedPutOf(const store::fake::CallLog& log, std::string_view keyText);

}  // namespace velmarq::engine::test

// Failures planted in the recording fake, one at a time, while a kind writer writes an item that
// reaches every guarded step: what each failure takes with it, and the failures that leave the
// item not written.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "pst/item/decoded_item.h"
#include "tests/engine/write/put_calls.h"

namespace velmarq::engine::test {

struct FailureRules {
    std::uint32_t kind = 0;
    // True when the failing call (the nth of its operation) leaves the item not written; by
    // default the class and flags puts.
    std::function<bool(const NumberedCall& failing)> endsTheWriter{};
    // How many of the puts after the failing one go with it (a group failing as one).
    std::function<std::size_t(const Call& failing)> putsTakenWith{};
    // The put the writer makes in place of the failing one, if any.
    std::function<std::optional<Call>(const Call& failing)> putInstead{};
};

// Plants a failure in each put and named-property lookup in turn. A failure that does not end the
// writer leaves the item written in part with one step left out and every other put made in the
// same order. Returns how many failures were tried.
std::size_t CheckEachFailingPut(const pst::DecodedItem& item, const FailureRules& rules);

struct EndingFailure {
    std::string name;
    std::string operation;
    std::size_t nth;
    bool withMessageRecord = true;
};
void PrintTo(const EndingFailure& failure, std::ostream* out);

// The creation, class, flags and save failures, for an item holding an embedded mail (written
// first: its addItem, class, subject, flags and save come first).
std::vector<EndingFailure> EndingFailures();
// Writes the item, with an embedded mail added, with the failure planted: it is not written,
// counted as such, reported, and nothing it staged is left behind.
void CheckEndingFailure(pst::DecodedItem item, const EndingFailure& failure, std::uint32_t kind);

}  // namespace velmarq::engine::test

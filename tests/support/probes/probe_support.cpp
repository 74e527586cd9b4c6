#include "tests/support/probes/probe_support.h"

#include <cstdio>

namespace velmarq::test {

void ProbeReport::fail(const char* scope, const std::string& what, std::uint64_t offset) {
    if (kept_.size() < kKept)
        kept_.push_back(std::string(scope) + ": " + what + " at " + hex(offset));
    ++failures_;
}

std::string ProbeReport::text() const {
    std::string out;
    for (const auto& line : kept_)
        out += line + "\n";
    if (failures_ > kept_.size())
        out += "(and " + std::to_string(failures_ - kept_.size()) + " more)\n";
    return out;
}

const std::array<const pst::Layout*, 3>& everyLayout() {
    static const std::array<const pst::Layout*, 3> layouts{
        &pst::Layout::ansi(), &pst::Layout::unicode(), &pst::Layout::unicode4k()};
    return layouts;
}

std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace velmarq::test

// Suites that run once per layout: the values, and the names GoogleTest gives the runs.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "pst/ndb/layout.h"
#include "tests/support/probes/probe_support.h"

namespace velmarq::test {

inline auto everyLayoutParam() {
    return ::testing::ValuesIn(everyLayout());
}

// The layout's name without its blanks: "ANSI", "Unicode", "Unicode4KB".
inline std::string layoutParamName(const ::testing::TestParamInfo<const pst::Layout*>& info) {
    std::string name;
    for (const char* c = pst::layoutName(info.param->kind); *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

}  // namespace velmarq::test

// The allocation-map part of the NDB validator (ndb_validator.h): given the structures the trees
// lead to, whether the maps and the header's totals describe exactly them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pst/ndb/header.h"
#include "tests/support/ndb_validator.h"

namespace velmarq::test {

// A page or block that the file uses.
struct UsedExtent {
    std::uint64_t ib = 0;
    std::uint64_t size = 0;
};

void checkAllocationMaps(const pst::Layout& layout, std::span<const std::uint8_t> file,
                         const pst::HeaderFields& header, std::span<const UsedExtent> used,
                         const NdbValidatorOptions& options, NdbReport& report);

}  // namespace velmarq::test

// The engine class of the scan that made an index, run on it: an "Advance Scan" made a tree index
// for CAdvanceRecoveryEngine, a normal scan a scan index for CRecoveryEngine.
#pragma once

#include "engine/recovery_engine.h"
#include "pst/index/pst_index.h"

namespace velmarq::app {

template <class Call>
auto WithEngine(pst::PstIndex& index, bool advanceScan, Call&& call) {
    if (advanceScan)
        return call(engine::CAdvanceRecoveryEngine(), static_cast<pst::PstTreeIndex&>(index));
    return call(engine::CRecoveryEngine(), static_cast<pst::PstScanIndex&>(index));
}

}  // namespace velmarq::app

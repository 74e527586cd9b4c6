// The bodies of the preview loaders, on the job's thread with the inputs copied at its start.
#pragma once

#include <memory>

#include "engine/core/engine_sink.h"
#include "engine/core/item_handle.h"
#include "engine/core/job_control.h"
#include "engine/preview/item_preview_job.h"
#include "engine/save/selected_mail.h"
#include "pst/index/pst_index.h"

namespace velmarq::app {

struct PreviewLoadInputs {
    std::shared_ptr<pst::PstIndex> index;  // null: no recovered mailbox, nothing is read
    bool advanceScan = false;              // picks the engine class with the index
    engine::ItemHandle item;
    std::shared_ptr<engine::EngineSink> sink;
};

// The engine's counters are the job's own: a preview never counts towards the repair.
engine::ItemPreviewResult RunItemPreviewLoad(const PreviewLoadInputs& in,
                                             const engine::ItemPreviewJob& job,
                                             engine::JobControl& control);
engine::SelectedMailResult RunSearchedItemLoad(const PreviewLoadInputs& in,
                                               const engine::SelectedMailJob& job);

}  // namespace velmarq::app

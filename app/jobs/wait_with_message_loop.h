// Waiting for a job on the GUI thread while its event loop keeps running, so that the job's calls
// to the GUI thread are served during the wait.
#pragma once

#include "app/jobs/job_runner.h"

namespace velmarq::app {

// True once `job` of `runner` has ended (at once when it already has). False when another such
// wait is already running (waits do not nest) or the runner goes away first.
bool WaitWithMessageLoop(JobRunner& runner, JobHandle job);

}  // namespace velmarq::app

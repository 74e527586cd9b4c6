/*
 * Holds its caller in a nested event loop on the GUI thread until the runner reports the job's
 * end, so that queued calls, the runner's Finish among them, still run meanwhile.
 */
#include "app/jobs/wait_with_message_loop.h"

#include <QEventLoop>
#include <QPointer>

#include <cassert>

#include "app/jobs/gui_call.h"

namespace velmarq::app {

namespace {
bool g_waiting = false;  // GUI thread only
}  // namespace

bool WaitWithMessageLoop(JobRunner& runner, JobHandle job) {
    assert(OnGuiThread());
    if (!runner.IsRunning(job))
        return true;
    if (g_waiting)
        return false;
    g_waiting = true;
    QEventLoop loop;
    bool ended = false;
    QObject::connect(&runner, &JobRunner::jobEnded, &loop, [&](JobHandle which, JobKind) {
        if (which != job)
            return;
        ended = true;
        loop.quit();
    });
    // The runner's destructor emits no jobEnded, so without this the loop would not end; the
    // result then stays false.
    QObject::connect(&runner, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    g_waiting = false;
    return ended;
}

}  // namespace velmarq::app

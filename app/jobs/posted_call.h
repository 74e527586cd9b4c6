// A call posted from a worker to the GUI thread through Qt's queue, ordered by a lock of our own as
// well: Qt's queue orders the post and the call, but ThreadSanitizer cannot see inside it, and
// then takes every read of the posted call's captures for a race.
#pragma once

#include <mutex>

namespace velmarq::app {

// The lock every posted call is built and posted under, and taken once before it runs.
std::mutex& PostedCallMutex();

// Runs `post` (which builds and posts the call) under the lock.
template <class Post>
void PostUnderLock(Post&& post) {
    const std::lock_guard lock(PostedCallMutex());
    post();
}

// Runs `run` after taking the lock once. The posted call passes its captures in by reference, so
// that nothing of them is read before.
template <class Run>
void RunPosted(const Run& run) {
    { const std::lock_guard lock(PostedCallMutex()); }
    run();
}

}  // namespace velmarq::app

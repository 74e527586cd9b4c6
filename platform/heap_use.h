// How the process's heap behaves under many threads. glibc gives each new thread an arena of its
// own, up to eight per core, and keeps what is freed in each for later; with a dozen decoding and
// scanning threads that kept memory, never given back, outweighed what the save itself held.
#pragma once

namespace velmarq::platform {

// Caps the arenas and keeps large buffers for reuse, once for the process; later calls do nothing.
// Call it before starting worker threads: arenas already made are kept.
void KeepHeapCompact();

// Lets ReturnFreeHeap reach the arena of the calling thread: call it on each worker thread of a
// job before the thread allocates. Costs 64 KB until the next ReturnFreeHeap.
void NoteWorkerArena();

// Hands the heap's free memory back to the system, the free tops of the workers' arenas included:
// after a job whose buffers are all gone.
void ReturnFreeHeap();

}  // namespace velmarq::platform

#include "tests/support/crash_note.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "tests/support/sanitizer.h"

#if VELMARQ_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace velmarq::test {

namespace {

// Read by a signal handler or a sanitizer's death callback: a fixed buffer and a length that is
// published after the text, nothing that allocates.
char gNote[2048];
std::atomic<std::size_t> gNoteLength{0};

// Prints at most once: a sanitizer's death callback may be followed by its abort().
void printNote() {
    const std::size_t length = gNoteLength.exchange(0);
    if (length == 0)
        return;
    [[maybe_unused]] const auto written1 = ::write(STDERR_FILENO, "\n*** died during ", 17);
    [[maybe_unused]] const auto written2 = ::write(STDERR_FILENO, gNote, length);
    [[maybe_unused]] const auto written3 = ::write(STDERR_FILENO, "\n", 1);
}

// The handler is reset to the default on entry (SA_RESETHAND), so raising the signal again ends
// the process as it would have ended without us.
void onFatalSignal(int signal) {
    printNote();
    ::raise(signal);
}

void installOnce() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        action.sa_flags = SA_RESETHAND;
#if VELMARQ_ASAN
        // The sanitizer reports memory faults itself, then calls this; it leaves aborts to us.
        __sanitizer_set_death_callback(printNote);
        for (int signal : {SIGABRT, SIGILL})
#else
        for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
#endif
            ::sigaction(signal, &action, nullptr);
        return true;
    }();
    (void)installed;
}

}  // namespace

CrashNote::CrashNote(std::string_view text) {
    installOnce();
    const std::size_t length = std::min(text.size(), sizeof gNote);
    gNoteLength.store(0);
    std::memcpy(gNote, text.data(), length);
    gNoteLength.store(length);
}

CrashNote::~CrashNote() {
    gNoteLength.store(0);
}

}  // namespace velmarq::test

/*
 * Forks a small helper process that spawns programs on request and measures each one. The
 * constructor sets up two pipes and the helper; run() then sends one byte naming a command and
 * blocks until a whole ChildRun comes back as raw bytes, which works because both processes run
 * the same program. runPeer executes in the helper, not in the bench itself. The destructor ends
 * the helper by closing the request pipe.
 */
#include "bench/peer_runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "bench/bench_support.h"

extern char** environ;

namespace velmarq::bench {
namespace {

namespace fs = std::filesystem;

// Runs the command and reads its peak memory from the child's resource usage.
ChildRun runPeer(PeerCommand args, const fs::path& target) {
    ChildRun run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // These pointers reach into the strings of args, so args must stay unchanged until the spawn
    // returns; the list ends with a null.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    // A signal can interrupt the wait; giving up then would lose the exit status and the usage.
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.seconds = seconds(start);
    // The peers leave their output to the page cache; our saves flush each file before they
    // rename it. Time the flush apart so both can be compared alike.
    if (const int folder = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder >= 0) {
        const auto flushStart = Clock::now();
        ::syncfs(folder);
        run.flushSeconds = seconds(flushStart);
        ::close(folder);
    }
    run.ran = WIFEXITED(status);
    run.exitCode = run.ran ? WEXITSTATUS(status) : -1;
    // Linux gives ru_maxrss in kilobytes, so 51200 becomes 50 MB.
    run.peakRssMb = usage.ru_maxrss / 1024;
    return run;
}

}  // namespace

PeerHelper::PeerHelper(std::vector<PeerCommand> commands, const fs::path& target) {
    int go[2], result[2];
    if (::pipe(go) != 0)
        return;
    if (::pipe(result) != 0) {
        ::close(go[0]);
        ::close(go[1]);
        return;
    }
    pid_ = ::fork();
    // The helper closes its own copy of the write end first, or its read would never see the pipe
    // end.
    if (pid_ == 0) {
        ::close(go[1]);
        ::close(result[0]);
        std::uint8_t which = 0;
        while (::read(go[0], &which, 1) == 1) {
            const ChildRun run =
                which < commands.size() ? runPeer(commands[which], target) : ChildRun{};
            if (::write(result[1], &run, sizeof run) != static_cast<ssize_t>(sizeof run))
                break;
        }
        ::_exit(0);
    }
    ::close(go[0]);
    ::close(result[1]);
    go_ = go[1];
    result_ = result[0];
    // After a failed fork go_ is -1 again, so run() returns a result with ran false.
    if (pid_ < 0) {
        ::close(go_);
        ::close(result_);
        go_ = result_ = -1;
    }
}

PeerHelper::~PeerHelper() {
    if (go_ >= 0)
        ::close(go_);  // the helper ends when it is told nothing more
    if (result_ >= 0)
        ::close(result_);
    if (pid_ > 0)
        ::waitpid(pid_, nullptr, 0);
}

ChildRun PeerHelper::run(std::size_t peer) {
    ChildRun run;
    const auto which = static_cast<std::uint8_t>(peer);
    // The request is a single byte: without the check, 256 would arrive as 0 and run the first
    // peer.
    if (go_ < 0 || peer > 255 || ::write(go_, &which, 1) != 1)
        return run;
    if (::read(result_, &run, sizeof run) != static_cast<ssize_t>(sizeof run))
        return ChildRun{};
    return run;
}

// Sorts its own copy, leaving the caller's order alone.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace velmarq::bench

#include "store/pst/leftover_files.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string_view>
#include <system_error>

namespace velmarq::store {
namespace {

constexpr std::string_view kSuffix = ".part";
constexpr std::size_t kRandomLength = 6;  // mkostemps' "XXXXXX"

// The 22nd field of /proc/PID/stat; the command name (field 2) may hold blanks and parentheses,
// so the count starts after its last ')'.
std::optional<unsigned long long> startTicksOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return std::nullopt;
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    // Fields 3 to 21, then the start time.
    for (int i = 3; i <= 21; ++i)
        if (!(fields >> field))
            return std::nullopt;
    unsigned long long ticks = 0;
    if (!(fields >> ticks))
        return std::nullopt;
    return ticks;
}

template <typename T>
std::optional<T> hexNumber(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string hex(unsigned long long value) {
    char buffer[24];
    const auto [end, error] = std::to_chars(std::begin(buffer), std::end(buffer), value, 16);
    (void)error;
    return std::string(buffer, end);
}

bool isRandomChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A save of that owner may still be running: its id is in use by a process started at that time,
// or the system would not say (when in doubt, the files stay).
bool mayBeRunning(const SaveOwner& owner) {
    if (::kill(owner.pid, 0) != 0 && errno == ESRCH)
        return false;
    const auto now = RunningProcess(owner.pid);
    return !now || *now == owner;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool notOlder(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

// The placeholder is made only after the temporary file was written in full, and left empty.
void removePlaceholder(const std::filesystem::path& placeholder, const struct stat& temporary) {
    struct stat st {};
    if (::lstat(placeholder.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0 ||
        sameFile(st, temporary) || !notOlder(st.st_mtim, temporary.st_mtim))
        return;
    ::unlink(placeholder.c_str());
}

}  // namespace

std::optional<SaveOwner> RunningProcess(pid_t pid) {
    const auto ticks = startTicksOf(pid);
    if (!ticks)
        return std::nullopt;
    return SaveOwner{pid, *ticks};
}

std::string TemporaryNamePattern(const std::string& finalName, const SaveOwner& owner) {
    return "." + finalName + "." + hex(static_cast<unsigned long long>(owner.pid)) + "-" +
           hex(owner.startTicks) + "." + std::string(kRandomLength, 'X') + std::string(kSuffix);
}

std::string TemporaryNamePatternOfThisProcess(const std::string& finalName) {
    static const std::optional<SaveOwner> started = RunningProcess(::getpid());
    // A forked child is a process of its own.
    const std::optional<SaveOwner> self =
        started && started->pid == ::getpid() ? started : RunningProcess(::getpid());
    return self ? TemporaryNamePattern(finalName, *self)
                : "." + finalName + "." + std::string(kRandomLength, 'X') + std::string(kSuffix);
}

std::optional<TemporaryName> ParseTemporaryName(const std::string& name) {
    std::string_view rest = name;
    if (!rest.starts_with('.') || !rest.ends_with(kSuffix))
        return std::nullopt;
    rest.remove_prefix(1);
    rest.remove_suffix(kSuffix.size());
    if (rest.size() < kRandomLength + 1)
        return std::nullopt;
    for (char c : rest.substr(rest.size() - kRandomLength))
        if (!isRandomChar(c))
            return std::nullopt;
    rest.remove_suffix(kRandomLength);
    if (!rest.ends_with('.'))
        return std::nullopt;
    rest.remove_suffix(1);
    const std::size_t ownerAt = rest.rfind('.');
    if (ownerAt == std::string_view::npos || ownerAt == 0)
        return std::nullopt;
    const std::string_view ownerText = rest.substr(ownerAt + 1);
    const std::size_t dash = ownerText.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const auto pid = hexNumber<unsigned long>(ownerText.substr(0, dash));
    const auto ticks = hexNumber<unsigned long long>(ownerText.substr(dash + 1));
    if (!pid || !ticks || *pid == 0 || *pid > 0x7FFFFFFFul)
        return std::nullopt;
    return TemporaryName{std::string(rest.substr(0, ownerAt)),
                         SaveOwner{static_cast<pid_t>(*pid), *ticks}};
}

void RemoveDeadSavesLeftovers(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::filesystem::path& path = it->path();
        const auto name = ParseTemporaryName(path.filename().string());
        if (!name || mayBeRunning(name->owner))
            continue;
        struct stat temporary {};
        if (::lstat(path.c_str(), &temporary) != 0 || !S_ISREG(temporary.st_mode))
            continue;
        removePlaceholder(path.parent_path() / name->finalName, temporary);
        ::unlink(path.c_str());
    }
}

void RemoveDeadSavesLeftoversOnce(const std::filesystem::path& folder) {
    using Clock = std::chrono::steady_clock;
    static std::mutex mutex;
    static std::map<std::filesystem::path, Clock::time_point> cleaned;
    const std::lock_guard lock(mutex);
    const auto now = Clock::now();
    const auto it = cleaned.find(folder);
    if (it != cleaned.end() && now - it->second < std::chrono::minutes(1))
        return;
    cleaned[folder] = now;
    RemoveDeadSavesLeftovers(folder);
}

}  // namespace velmarq::store

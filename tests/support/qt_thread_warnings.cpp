/*
 * Collects Qt log messages that look like cross-thread misuse while a test runs, and reports them
 * as test failures when it ends. SetUp empties the shared list and installs a handler, which
 * matches each message against known phrases and passes it on to the handler that was there
 * before. TearDown puts that handler back before it reads the list.
 */
#include "tests/support/qt_thread_warnings.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace velmarq::testing {

namespace {

// Guards g_seen, since Qt calls the handler on whichever thread logs the message.
std::mutex g_mutex;
std::vector<std::string> g_seen;
QtMessageHandler g_previous = nullptr;

void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    if (IsCrossThreadWarning(utf8.constData())) {
        std::lock_guard lock(g_mutex);
        g_seen.emplace_back(utf8.constData());
    }
    if (g_previous != nullptr)
        g_previous(type, context, text);
}

}  // namespace

bool IsCrossThreadWarning(const char* message) {
    static constexpr std::array<std::string_view, 9> kSigns = {
        "different thread",
        "another thread",
        "outside the GUI thread",
        "must be created in the GUI thread",
        "Cannot send events to objects owned by a different thread",
        "Cannot move to target thread",
        "Timers cannot be",
        "QThread: Destroyed while thread is still running",
        "current thread is not the object's thread",
    };
    const std::string_view text(message);
    for (std::string_view sign : kSigns) {
        if (text.find(sign) != std::string_view::npos)
            return true;
    }
    return false;
}

void QtThreadWarningsFail::SetUp() {
    {
        std::lock_guard lock(g_mutex);
        g_seen.clear();
    }
    g_previous = qInstallMessageHandler(Handler);
}

void QtThreadWarningsFail::TearDown() {
    // Restored first, so that messages logged from here on no longer go to Handler.
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
    std::lock_guard lock(g_mutex);
    // ADD_FAILURE does not end the test, so one run shows every message collected.
    for (const std::string& message : g_seen)
        ADD_FAILURE() << "Qt: " << message;
    g_seen.clear();
}

}  // namespace velmarq::testing

// The check on Qt's cross-thread warnings recognises the messages this Qt really gives.
#include <gtest/gtest.h>

#include <QObject>
#include <QString>
#include <QTimer>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/qt_thread_warnings.h"

namespace velmarq::testing {
namespace {

// Qt takes a plain function pointer as its message handler, which cannot capture, so the test
// hands over its list through this global.
std::vector<std::string>* g_captured = nullptr;

void Capture(QtMsgType, const QMessageLogContext&, const QString& text) {
    g_captured->push_back(text.toStdString());
}

TEST(QtThreadWarnings, RecognisesQtsMessagesForUseFromAnotherThread) {
    std::vector<std::string> captured;
    g_captured = &captured;
    const QtMessageHandler previous = qInstallMessageHandler(Capture);
    {
        QObject onGui;
        QTimer timer;
        // Three misuses, each drawing at least one warning. Joining at once keeps the GUI thread
        // from touching the list while the worker's messages go into it.
        std::thread([&] {
            onGui.startTimer(10);
            QObject child(&onGui);  // a parent on another thread
            timer.start(5);
        }).join();
    }
    qWarning("an ordinary warning");
    qInstallMessageHandler(previous);
    g_captured = nullptr;
    ASSERT_GE(captured.size(), 3u);
    // Stops before the last entry, which is the ordinary warning sent after the worker had ended.
    for (std::size_t i = 0; i + 1 < captured.size(); ++i) {
        EXPECT_TRUE(IsCrossThreadWarning(captured[i].c_str())) << captured[i];
    }
    EXPECT_FALSE(IsCrossThreadWarning(captured.back().c_str()));
}

}  // namespace
}  // namespace velmarq::testing

/*
 * Keeps a second copy of the program from running beside the first, by means of a QLockFile in one
 * folder. CheckSingleInstance calls Acquire and refuses the start only when another process holds
 * the lock; a lock that cannot be made lets start-up go on. The lock lasts as long as m_lock does,
 * so Release or the end of the object gives it up.
 */
#include "app/shell/instance_lock.h"

#include <QDir>
#include <QLockFile>
#include <QMessageBox>
#include <QStandardPaths>

#include "app/common/app_identity.h"
#include "res/strings.h"

namespace velmarq::app {
namespace {

constexpr int kAnotherInstanceText = 282;

}  // namespace

QString DefaultInstanceLockFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

InstanceLock::InstanceLock(QString folder) : m_folder(std::move(folder)) {}

InstanceLock::~InstanceLock() = default;

QString InstanceLock::filePath() const {
    const QString folder = m_folder.isEmpty() ? DefaultInstanceLockFolder() : m_folder;
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(QString::fromUtf8(kInstanceLockName));
}

InstanceLockState InstanceLock::Acquire() {
    // Without this a repeated call would try a second QLockFile on the same path and be refused by
    // our own lock.
    if (held())
        return InstanceLockState::Held;
    const QString path = filePath();
    if (path.isEmpty())
        return InstanceLockState::Unavailable;
    auto lock = std::make_unique<QLockFile>(path);
    // Only a dead owner makes a lock stale. By default QLockFile also calls a lock older than 30
    // seconds stale, and a first instance holds its lock for as long as it runs.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        // Only a lock that was obtained is kept; after a failed try the local QLockFile goes and
        // held() stays false.
        m_lock = std::move(lock);
        return InstanceLockState::Held;
    }
    return lock->error() == QLockFile::LockFailedError ? InstanceLockState::HeldElsewhere
                                                       : InstanceLockState::Unavailable;
}

void InstanceLock::Release() {
    m_lock.reset();
}

bool InstanceLock::held() const {
    return m_lock && m_lock->isLocked();
}

void ShowSecondInstanceMessage() {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kProgramTitle),
                    QString::fromUtf8(res::StringText(kAnotherInstanceText)), QMessageBox::Ok);
    box.exec();
}

bool CheckSingleInstance(InstanceLock& lock, const std::function<void()>& tellUser) {
    if (lock.Acquire() != InstanceLockState::HeldElsewhere)
        return true;
    if (tellUser)
        tellUser();
    return false;
}

}  // namespace velmarq::app

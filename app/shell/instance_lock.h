// One running instance per user: a lock file in the user's runtime folder, held until the exit
// sequence releases it.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QLockFile;

namespace velmarq::app {

// The lock file's name, the same for every version of the program that must not run beside this
// one.
inline constexpr const char* kInstanceLockName = "Corvane Kestrel Outlook PST Repair 5.0.lock";

// The user's runtime folder ($XDG_RUNTIME_DIR); empty when there is none.
QString DefaultInstanceLockFolder();

enum class InstanceLockState {
    Held,           // this process holds the lock
    HeldElsewhere,  // a running instance holds it
    Unavailable,    // the lock could not be made (no runtime folder, no rights): start anyway
};

class InstanceLock {
  public:
    // The lock in folder; an empty folder means DefaultInstanceLockFolder().
    explicit InstanceLock(QString folder = {});
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tries once, without waiting. A lock left by a process that has ended is taken over; a
    // running owner keeps it however old its lock is.
    InstanceLockState Acquire();
    void Release();
    bool held() const;
    QString filePath() const;

  private:
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
};

// The message of a refused start: string 282 in a plain box with the program's title, OK only.
void ShowSecondInstanceMessage();

// Start-up's check: true when the program may go on (the lock is held, or cannot be had at all).
// When another instance holds it, tellUser shows the refusal and the result is false.
bool CheckSingleInstance(InstanceLock& lock,
                         const std::function<void()>& tellUser = ShowSecondInstanceMessage);

}  // namespace velmarq::app

// The checks a save makes before it asks anything, and the tidying after it. Velmarq writes its
// files itself: no Outlook, no mail profile and no automation library is needed, checked, started
// or closed. The interface stays so that the command's messages can be tried one by one.
#pragma once

namespace velmarq::app {

class AppSettings;
class RecoveryState;

enum class MapiLibraryCheck {
    Available,
    ProfilesMissing,  // "Please check corvaneprofile.dll is registered."
    SessionMissing,   // "Please check KestrelDll.dll is registered."
};

class ISaveHousekeeping {
  public:
    virtual ~ISaveHousekeeping() = default;
    virtual bool IsOutlookRunning() = 0;
    // Sets m_bUnicodeOutput; false when the writer cannot be used.
    virtual bool CheckOutlookVersion(RecoveryState& state) = 0;
    virtual MapiLibraryCheck CheckMapiLibrary() = 0;
    virtual void DeleteTempProfile(RecoveryState& state) = 0;
    virtual void CloseRunningOutlook() = 0;
};

// What the checks are here: nothing runs that would have to be closed, the writers are part of
// the program, and the PST layout is Unicode unless the setting "PstLayout" is "ANSI".
class PlatformSaveHousekeeping final : public ISaveHousekeeping {
  public:
    // settings null: always the Unicode layout.
    explicit PlatformSaveHousekeeping(const AppSettings* settings) : m_settings(settings) {}

    bool IsOutlookRunning() override { return false; }
    bool CheckOutlookVersion(RecoveryState& state) override;
    MapiLibraryCheck CheckMapiLibrary() override { return MapiLibraryCheck::Available; }
    // No profile is made: the new PST is opened by its path.
    void DeleteTempProfile(RecoveryState&) override {}
    // No process is ever ended: the job's end is the only thing to wait for.
    void CloseRunningOutlook() override {}

  private:
    const AppSettings* m_settings;
};

}  // namespace velmarq::app

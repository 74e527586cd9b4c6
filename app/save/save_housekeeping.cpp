/*
 * Picks the PST layout from the settings, stores it in the recovery state and lets the save go on
 * either way.
 */
#include "app/save/save_housekeeping.h"

#include "app/common/app_settings.h"
#include "app/filing/recovery_state.h"

namespace velmarq::app {

bool PlatformSaveHousekeeping::CheckOutlookVersion(RecoveryState& state) {
    // The pointer is tested first, so nothing is read without settings.
    const bool ansi =
        m_settings && m_settings->ReadText(QStringLiteral("PstLayout")) == QStringLiteral("ANSI");
    state.m_bUnicodeOutput = !ansi;
    return true;
}

}  // namespace velmarq::app

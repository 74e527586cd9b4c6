// The names the program shows and keeps its files under.
#pragma once

namespace velmarq::app {

// The title of the main window and of every message the program shows.
inline constexpr const char* kProgramTitle = "Corvane Kestrel Outlook PST Repair";
// The folder of the per-user settings, under the user's configuration folder.
inline constexpr const char* kSettingsFolder = "velmarq";

// The program's version as it shows it.
const char* ProgramVersion();

}  // namespace velmarq::app

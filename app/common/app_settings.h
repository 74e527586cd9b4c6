// The values the program keeps between runs, in one INI file per user, and the planner options
// that follow from them. A plain object, so that the application object holds it and tests can
// make as many as a "restart" needs.
#pragma once

#include <QString>

#include <optional>

#include "app/common/planner_options.h"

namespace velmarq::app {

// The folder of the per-user settings: $XDG_CONFIG_HOME/velmarq (or ~/.config/velmarq).
QString DefaultSettingsFolder();

// "%NAME%" replaced by that environment variable's value; a name that is not set, and a lone
// '%', stay as written.
QString ExpandEnvironmentReferences(const QString& text);

// The look command (32809 to 32816) of a stored theme index; an index outside 1 to 7 gives the
// first look.
int ApplicationLookFromTheme(int appTheme);

class AppSettings {
  public:
    // Settings in folder/velmarq.ini; an empty folder means DefaultSettingsFolder().
    explicit AppSettings(QString settingsFolder = {});

    // The settings file in use.
    QString SettingsFilePath() const;
    void SetSettingsFolder(const QString& folder);

    // Reads the values of the file; a value that is missing or not a number leaves its member as
    // it is, and so does a missing or unreadable file. Then CalendarView outside 0 to 3 becomes 3
    // and the planner takes it; MailView outside 0 to 2 becomes 0.
    void LoadSettings();
    // Writes MailView, CalendarView, AppTheme and ShowInGroup, in that order, and flushes the
    // file to disk; false when the file could not be written.
    bool SaveSettings();

    // The look chosen by the theme command ("ApplicationLook" of group "Settings").
    int LoadApplicationLook(int fallback) const;
    void SaveApplicationLook(int look);
    // The width of the folder pane the user left at the last exit ("NavigationPaneWidth").
    int LoadNavigationPaneWidth(int fallback) const;
    void SaveNavigationPaneWidth(int width);
    // A text value of the file, such as a link address; empty when missing.
    QString ReadText(const QString& name) const;
    // The same, with a missing value told apart from an empty one.
    std::optional<QString> ReadTextIfPresent(const QString& name) const;

    PlannerOptions m_plannerOptions;
    QString m_strUpdate;      // "Update": read only, environment references expanded
    int m_nMailView = 0;      // "MailView": reading-pane layout 0 or 1 (2 keeps the window's own)
    int m_nCalendarView = 3;  // "CalendarView": 0 day, 1 work week, 2 week, 3 month
    int m_nAppTheme = 0;      // "AppTheme": theme index 0 to 7
    int m_bShowInGroup = 0;   // "ShowInGroup": mail rows in groups

  private:
    // A number of the file, or the fallback; and a number written at once.
    int LoadNumber(const char* key, int fallback) const;
    void SaveNumber(const char* key, int value);

    QString m_settingsFolder;
};

}  // namespace velmarq::app

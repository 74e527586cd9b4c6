// The settings kept between runs, through a real INI file in a folder of the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cctype>
#include <ostream>
#include <string>

#include "app/common/app_settings.h"
#include "app/filing/recovery_state.h"
#include "app/shell/velmarq_app.h"

namespace velmarq::app {
namespace {

void WriteFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Loaded {
    int mailView, calendarView, appTheme, showInGroup;
    int readingPaneStyle, readingPaneLayout, look;
};

// A start: the settings read, the window's reading pane and look taken from them.
Loaded StartWith(AppSettings& settings) {
    settings.LoadSettings();
    RecoveryState state;
    state.ApplyMailView(settings.m_nMailView);
    return {settings.m_nMailView,
            settings.m_nCalendarView,
            settings.m_nAppTheme,
            settings.m_bShowInGroup,
            state.m_nReadingPaneStyle,
            state.m_nReadingPaneLayout,
            ApplicationLookFromTheme(settings.m_nAppTheme)};
}

struct SettingsCase {
    const char* name;
    const char* stored;  // the file, or null for none
    Loaded expected;
};

void PrintTo(const SettingsCase& c, std::ostream* out) {
    *out << c.name;
}

const SettingsCase kSettingsCases[] = {
    {"no file", nullptr, {0, 3, 0, 0, 50, 0, 32809}},
    {"empty file", "", {0, 3, 0, 0, 50, 0, 32809}},
    {"calendar 7", "[General]\nCalendarView=7\n", {0, 3, 0, 0, 50, 0, 32809}},
    {"calendar -1", "[General]\nCalendarView=-1\n", {0, 3, 0, 0, 50, 0, 32809}},
    {"calendar 1 kept", "[General]\nCalendarView=1\n", {0, 1, 0, 0, 50, 0, 32809}},
    {"mail view 5", "[General]\nMailView=5\n", {0, 3, 0, 0, 50, 0, 32809}},
    {"mail view -3", "[General]\nMailView=-3\n", {0, 3, 0, 0, 50, 0, 32809}},
    {"mail view 1", "[General]\nMailView=1\n", {1, 3, 0, 0, 49, 1, 32809}},
    // Passes the check but names no layout: the window keeps its own.
    {"mail view 2", "[General]\nMailView=2\n", {2, 3, 0, 0, 50, 0, 32809}},
    {"theme not a number", "[General]\nAppTheme=abc\n", {0, 3, 0, 0, 50, 0, 32809}},
    {"theme half a number", "[General]\nAppTheme=7x\n", {0, 3, 0, 0, 50, 0, 32809}},
    {"theme 7", "[General]\nAppTheme=7\n", {0, 3, 7, 0, 50, 0, 32816}},
    {"theme 9", "[General]\nAppTheme=9\n", {0, 3, 9, 0, 50, 0, 32809}},
    {"grouping", "[General]\nShowInGroup=1\n", {0, 3, 0, 1, 50, 0, 32809}},
    {"all four",
     "[General]\nMailView=1\nCalendarView=0\nAppTheme=5\nShowInGroup=1\n",
     {1, 0, 5, 1, 49, 1, 32814}},
};

class SettingsTable : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTable, LoadsTheStoredValuesUnderTheRangeRules) {
    const SettingsCase& c = GetParam();
    const QTemporaryDir folder;
    AppSettings settings(folder.path());
    if (c.stored)
        WriteFile(settings.SettingsFilePath(), c.stored);
    const Loaded got = StartWith(settings);
    EXPECT_EQ(got.mailView, c.expected.mailView);
    EXPECT_EQ(got.calendarView, c.expected.calendarView);
    EXPECT_EQ(settings.m_plannerOptions.nViewType, c.expected.calendarView);
    EXPECT_EQ(got.appTheme, c.expected.appTheme);
    EXPECT_EQ(got.showInGroup, c.expected.showInGroup);
    EXPECT_EQ(got.readingPaneStyle, c.expected.readingPaneStyle);
    EXPECT_EQ(got.readingPaneLayout, c.expected.readingPaneLayout);
    EXPECT_EQ(got.look, c.expected.look);
}

INSTANTIATE_TEST_SUITE_P(Stored, SettingsTable, ::testing::ValuesIn(kSettingsCases),
                         [](const ::testing::TestParamInfo<SettingsCase>& param) {
                             std::string name = param.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(Settings, UpdateExpandsKnownEnvironmentNamesAndKeepsUnknownOnes) {
    qputenv("VELMARQ_TEST_SERVER", "updates.example");
    qunsetenv("VELMARQ_TEST_UNSET");
    const QString home = qEnvironmentVariable("HOME");
    struct Case {
        const char* stored;
        QString expected;
    };
    const Case cases[] = {
        {"%HOME%/x", home + "/x"},
        {"http://%VELMARQ_TEST_SERVER%/v5", "http://updates.example/v5"},
        {"%VELMARQ_TEST_UNSET%/x", "%VELMARQ_TEST_UNSET%/x"},
        // The closing '%' of an unknown name may open the next reference.
        {"%VELMARQ_TEST_UNSET%VELMARQ_TEST_SERVER%", "%VELMARQ_TEST_UNSETupdates.example"},
        {"50%", "50%"},
        {"%%", "%%"},
        {"a%VELMARQ_TEST_SERVER%%VELMARQ_TEST_SERVER%b", "aupdates.exampleupdates.exampleb"},
    };
    for (const Case& c : cases) {
        const QTemporaryDir folder;
        AppSettings settings(folder.path());
        WriteFile(settings.SettingsFilePath(), QByteArray("[General]\nUpdate=") + c.stored + "\n");
        settings.LoadSettings();
        EXPECT_EQ(settings.m_strUpdate, c.expected) << c.stored;
    }
}

TEST(Settings, UpdateIsNeverWritten) {
    const QTemporaryDir folder;
    AppSettings settings(folder.path());
    WriteFile(settings.SettingsFilePath(), "[General]\nUpdate=%HOME%/x\n");
    settings.LoadSettings();
    settings.m_strUpdate = QStringLiteral("changed");
    ASSERT_TRUE(settings.SaveSettings());
    AppSettings again(folder.path());
    again.LoadSettings();
    EXPECT_EQ(again.m_strUpdate, qEnvironmentVariable("HOME") + "/x");
    EXPECT_TRUE(ReadFile(settings.SettingsFilePath()).contains("Update=%HOME%/x"));
}

TEST(Settings, SaveWritesTheFourValuesAndARestartFindsThem) {
    const QTemporaryDir folder;
    {
        AppSettings first(folder.path() + "/not/yet/made");
        first.LoadSettings();
        // The user picks the look and puts the reading pane below; the exit saves.
        first.SaveApplicationLook(32814);
        RecoveryState state;
        state.ApplyMailView(first.m_nMailView);
        state.ApplyMailView(1);
        first.m_nMailView = state.m_nReadingPaneLayout;
        first.m_nCalendarView = 2;
        first.m_bShowInGroup = 1;
        ASSERT_TRUE(first.SaveSettings());
        const QByteArray text = ReadFile(first.SettingsFilePath());
        for (const char* line : {"MailView=1", "CalendarView=2", "AppTheme=0", "ShowInGroup=1",
                                 "ApplicationLook=32814"})
            EXPECT_TRUE(text.contains(line)) << line << " in\n" << text.constData();
    }
    AppSettings restarted(folder.path() + "/not/yet/made");
    const Loaded got = StartWith(restarted);
    EXPECT_EQ(got.mailView, 1);
    EXPECT_EQ(got.readingPaneStyle, 49);
    EXPECT_EQ(got.readingPaneLayout, 1);
    EXPECT_EQ(got.calendarView, 2);
    EXPECT_EQ(restarted.m_plannerOptions.nViewType, 2);
    EXPECT_EQ(got.showInGroup, 1);
    EXPECT_EQ(restarted.LoadApplicationLook(32809), 32814);
}

TEST(Settings, MailViewTwoIsSavedBackAsZero) {
    const QTemporaryDir folder;
    AppSettings settings(folder.path());
    WriteFile(settings.SettingsFilePath(), "[General]\nMailView=2\n");
    settings.LoadSettings();
    RecoveryState state;
    state.ApplyMailView(settings.m_nMailView);
    // The exit sequence keeps the window's layout.
    settings.m_nMailView = state.m_nReadingPaneLayout;
    ASSERT_TRUE(settings.SaveSettings());
    AppSettings again(folder.path());
    again.LoadSettings();
    EXPECT_EQ(again.m_nMailView, 0);
}

TEST(Settings, AFileThatCannotBeReadLeavesTheMembersAndIsNotWritten) {
    const QTemporaryDir folder;
    AppSettings settings(folder.path());
    ASSERT_TRUE(QDir().mkpath(settings.SettingsFilePath()));  // a folder in the file's place
    settings.m_nAppTheme = 4;
    settings.m_nMailView = 1;
    settings.LoadSettings();
    EXPECT_EQ(settings.m_nAppTheme, 4);
    EXPECT_EQ(settings.m_nMailView, 1);
    EXPECT_EQ(settings.m_nCalendarView, 3);
    EXPECT_FALSE(settings.SaveSettings());
}

TEST(Settings, TheApplicationObjectKeepsItsSettingsInTheTestsFolder) {
    CVelmarqApp* app = CVelmarqApp::instance();
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(app->SettingsFilePath().endsWith("/settings/velmarq.ini"));
    EXPECT_FALSE(app->SettingsFilePath().startsWith(DefaultSettingsFolder()));
}

TEST(Settings, TheDefaultFolderIsUnderTheUsersConfigurationFolder) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/velmarq-config-test");
    EXPECT_EQ(AppSettings().SettingsFilePath(), "/tmp/velmarq-config-test/velmarq/velmarq.ini");
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace
}  // namespace velmarq::app

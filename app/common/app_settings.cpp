/*
 * Reads and writes the per-user INI file. Loads and saves open a QSettings of their own on
 * SettingsFilePath(), so a change of folder takes effect at the next call. Reads pass through
 * TextValue, which turns a stored value into text, and numbers then through ReadNumber, which
 * leaves its target alone unless that text parses. LoadSettings fills the public members and
 * SaveSettings writes four of them back, while the look and the pane width go straight between the
 * caller and the file.
 */
#include "app/common/app_settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <optional>

#include "app/common/app_identity.h"

namespace velmarq::app {
namespace {

constexpr const char* kSettingsFileName = "velmarq.ini";
constexpr const char* kLookKey = "Settings/ApplicationLook";
constexpr const char* kPaneWidthKey = "Settings/NavigationPaneWidth";

// The value as text. An unquoted value with commas comes back as a list; it is joined again, as
// the file holds it.
std::optional<QString> TextValue(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    if (!value.canConvert<QString>())
        return std::nullopt;
    return value.toString();
}

// Only a whole number is taken: anything else is another type of value and is ignored.
void ReadNumber(const QSettings& settings, const char* key, int& member) {
    const auto text = TextValue(settings, QString::fromLatin1(key));
    if (!text)
        return;
    bool ok = false;
    // Base 10 is fixed, so "010" reads as 10, and "0x10", "1.5" or a number too large for an int
    // leaves the member as it was.
    const int value = text->trimmed().toInt(&ok, 10);
    if (ok)
        member = value;
}

}  // namespace

QString DefaultSettingsFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QString::fromUtf8(kSettingsFolder));
}

// One pass from left to right; a value put in is not searched for further references. With A
// unset, "%A%HOME%" first yields "%A", then the second '%' opens HOME. In "%%" the name is empty,
// so both signs stay.
QString ExpandEnvironmentReferences(const QString& text) {
    QString out;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('%'), at);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char('%'), open + 1);
        if (close < 0)
            break;
        out += text.mid(at, open - at);
        const QString name = text.mid(open + 1, close - open - 1);
        const QByteArray key = name.toLocal8Bit();
        if (!name.isEmpty() && qEnvironmentVariableIsSet(key.constData())) {
            out += qEnvironmentVariable(key.constData());
            at = close + 1;
        } else {
            // Not a reference: the first '%' stays, and the second may open one.
            out += text.mid(open, close - open);
            at = close;
        }
    }
    // The text after the last pair of '%' signs, or the whole text when there is no pair.
    out += text.mid(at);
    return out;
}

// Theme 1 gives 32810 and theme 7 gives 32816; 0 and 8 both give 32809.
int ApplicationLookFromTheme(int appTheme) {
    constexpr int kFirstLook = 32809;
    return appTheme >= 1 && appTheme <= 7 ? kFirstLook + appTheme : kFirstLook;
}

AppSettings::AppSettings(QString settingsFolder) : m_settingsFolder(std::move(settingsFolder)) {}

QString AppSettings::SettingsFilePath() const {
    const QString folder = m_settingsFolder.isEmpty() ? DefaultSettingsFolder() : m_settingsFolder;
    return QDir(folder).filePath(QString::fromLatin1(kSettingsFileName));
}

// The members keep their values until LoadSettings is called again.
void AppSettings::SetSettingsFolder(const QString& folder) {
    m_settingsFolder = folder;
}

void AppSettings::LoadSettings() {
    const QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    if (settings.status() == QSettings::NoError) {
        if (const auto update = TextValue(settings, QStringLiteral("Update")))
            m_strUpdate = ExpandEnvironmentReferences(*update);
        ReadNumber(settings, "MailView", m_nMailView);
        ReadNumber(settings, "CalendarView", m_nCalendarView);
        ReadNumber(settings, "AppTheme", m_nAppTheme);
        ReadNumber(settings, "ShowInGroup", m_bShowInGroup);
    }
    // The range checks stand outside the status test, so they also hold for values set before a
    // failed read. The planner takes its view only after the check: a stored 7 reaches it as 3.
    if (m_nCalendarView < 0 || m_nCalendarView > 3)
        m_nCalendarView = 3;
    m_plannerOptions.nViewType = m_nCalendarView;
    if (m_nMailView < 0 || m_nMailView > 2)
        m_nMailView = 0;
}

// Update is not written: m_strUpdate holds the expanded text, which would replace the references
// in the file.
bool AppSettings::SaveSettings() {
    QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("MailView"), m_nMailView);
    settings.setValue(QStringLiteral("CalendarView"), m_nCalendarView);
    settings.setValue(QStringLiteral("AppTheme"), m_nAppTheme);
    settings.setValue(QStringLiteral("ShowInGroup"), m_bShowInGroup);
    // Without this the write would wait for the destructor, and the status below would be read too
    // early to show a failure.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

int AppSettings::LoadApplicationLook(int fallback) const {
    return LoadNumber(kLookKey, fallback);
}

void AppSettings::SaveApplicationLook(int look) {
    SaveNumber(kLookKey, look);
}

int AppSettings::LoadNavigationPaneWidth(int fallback) const {
    return LoadNumber(kPaneWidthKey, fallback);
}

void AppSettings::SaveNavigationPaneWidth(int width) {
    SaveNumber(kPaneWidthKey, width);
}

int AppSettings::LoadNumber(const char* key, int fallback) const {
    const QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    // Starting from the fallback covers a missing key, a text that is no number and an unreadable
    // file alike.
    int value = fallback;
    if (settings.status() == QSettings::NoError)
        ReadNumber(settings, key, value);
    return value;
}

void AppSettings::SaveNumber(const char* key, int value) {
    QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    settings.setValue(QString::fromLatin1(key), value);
    settings.sync();
}

QString AppSettings::ReadText(const QString& name) const {
    return ReadTextIfPresent(name).value_or(QString());
}

std::optional<QString> AppSettings::ReadTextIfPresent(const QString& name) const {
    const QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return std::nullopt;
    return TextValue(settings, name);
}

}  // namespace velmarq::app

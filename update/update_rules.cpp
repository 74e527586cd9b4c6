/*
 * Holds the updater's decisions apart from network and windows: what the version file says,
 * whether it beats the installed version, which names and server addresses are accepted, and how
 * progress is worded. The bytes of the file go through ParseVersionFile into at most two releases,
 * and ClassifyCheck compares these with the installed version to give one result and the release
 * to show. Its branches rest on the return codes of CompareDottedVersions, so the two must change
 * together. The functions keep no state.
 */
#include "update/update_rules.h"

#include <QHostAddress>

#include <algorithm>
#include <array>
#include <cstdint>

#include "app/common/byte_size.h"
#include "app/common/res_text.h"

namespace velmarq::update {
namespace {

constexpr std::size_t kVersionWidth = 7;
// More digits than this in a part could overflow the comparison.
constexpr std::size_t kMaxPartDigits = 9;

using Parts = std::array<std::uint32_t, 4>;

// Missing parts count as 0 and empty ones are skipped, so "1.2" and "1..2" both equal 1.2.0.0. A
// fifth part, a character that is no digit, a part of ten digits or a text without a part gives
// nullopt.
std::optional<Parts> SplitVersion(std::string_view text) {
    Parts parts{};
    std::size_t count = 0;
    while (!text.empty()) {
        const std::size_t dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
        if (part.empty())
            continue;
        if (count == parts.size() || !IsAllDigits(part) || part.size() > kMaxPartDigits)
            return std::nullopt;
        std::uint32_t value = 0;
        for (char c : part)
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
        parts[count++] = value;
    }
    if (count == 0)
        return std::nullopt;
    return parts;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// The fields after the version: "sha256=" and "file=", each at most once.
void ReadFields(std::string_view rest, ListedRelease& release) {
    bool haveSha = false;
    bool haveFile = false;
    while (!rest.empty()) {
        while (!rest.empty() && IsBlank(rest.front()))
            rest.remove_prefix(1);
        std::size_t end = 0;
        while (end < rest.size() && !IsBlank(rest[end]))
            ++end;
        const std::string_view field = rest.substr(0, end);
        rest.remove_prefix(end);
        // Returns what follows the key if this field starts with it. A second field with the same
        // key marks the whole line as malformed, so it is not left to chance which value counts.
        // Fields with other keys are passed over.
        const auto take = [&](std::string_view key, bool& seen) -> std::optional<std::string_view> {
            if (!field.starts_with(key))
                return std::nullopt;
            if (seen)
                release.wellFormed = false;
            seen = true;
            return field.substr(key.size());
        };
        if (auto sha = take("sha256=", haveSha)) {
            // A checksum of another length or with other characters is not stored, and the field
            // in the release stays empty.
            if (sha->size() == 64 && IsHex(*sha)) {
                release.sha256.assign(sha->begin(), sha->end());
                std::transform(release.sha256.begin(), release.sha256.end(), release.sha256.begin(),
                               [](char c) { return c >= 'A' && c <= 'F' ? char(c + 32) : c; });
            }
        } else if (auto file = take("file=", haveFile)) {
            if (IsPlainName(*file))
                release.file.assign(file->begin(), file->end());
            else
                release.fileRefused = true;
        }
    }
}

ListedRelease ReadLine(std::string_view line) {
    ListedRelease release;
    release.version.assign(line.substr(0, kVersionWidth));
    if (line.size() > kVersionWidth) {
        if (!IsBlank(line[kVersionWidth]))
            release.wellFormed = false;
        else
            ReadFields(line.substr(kVersionWidth + 1), release);
    }
    return release;
}

// The comparison of one listed line; a malformed line compares as unreadable.
int Compare(const ListedRelease& release, std::string_view installed) {
    // -21 is also the code for a listed version that cannot be read, so ClassifyCheck treats both
    // alike.
    if (!release.wellFormed)
        return -21;
    return CompareDottedVersions(release.version, installed);
}

int ResultOfOne(int c) {
    switch (c) {
        case 1:
            return UPDATE_CHECK_NEWER;
        case 2:
            return UPDATE_CHECK_NEW_MAJOR;
        case 0:
        // An installed version newer than the listed one counts as current. The codes -21 and -22
        // fall to the default.
        case -1:
            return UPDATE_CHECK_CURRENT;
        default:
            return UPDATE_CHECK_BAD_LIST;
    }
}

// Replaces each "%d" or "%s" in turn by the next value.
QString Fill(QString text, std::initializer_list<QString> values) {
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype d = text.indexOf(QLatin1String("%d"), from);
        const qsizetype s = text.indexOf(QLatin1String("%s"), from);
        const qsizetype at = d < 0 ? s : (s < 0 ? d : std::min(d, s));
        if (at < 0)
            break;
        text.replace(at, 2, value);
        // The search goes on behind the inserted value, so a file name that itself contains "%s"
        // is not filled in again.
        from = at + value.size();
    }
    return text;
}

}  // namespace

bool IsAllDigits(std::string_view text) {
    // True for an empty text too; SplitVersion skips empty parts before it asks.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Gives 2 for a higher first part, 1 for a later version with the same first part, 0 for equal, -1
// for older, -21 if the listed and -22 if the installed version is unreadable. Parts compare as
// numbers: 1.10 against 1.9 gives 1, and 2.0 against 1.9 gives 2.
int CompareDottedVersions(std::string_view listed, std::string_view installed) {
    const auto a = SplitVersion(listed);
    if (!a)
        return -21;
    const auto b = SplitVersion(installed);
    if (!b)
        return -22;
    if ((*a)[0] != (*b)[0])
        return (*a)[0] > (*b)[0] ? 2 : -1;
    for (std::size_t i = 1; i < a->size(); ++i) {
        if ((*a)[i] != (*b)[i])
            return (*a)[i] > (*b)[i] ? 1 : -1;
    }
    return 0;
}

std::vector<ListedRelease> ParseVersionFile(std::string_view bytes) {
    bytes = bytes.substr(0, kVersionFileLimit);
    std::vector<ListedRelease> lines;
    while (!bytes.empty() && lines.size() < 2) {
        const std::size_t lf = bytes.find('\n');
        std::string_view line = bytes.substr(0, lf);
        bytes = lf == std::string_view::npos ? std::string_view() : bytes.substr(lf + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // An empty second line ends the list. An empty first line is kept as a release without a
        // version, which ClassifyCheck then reports as a bad list.
        if (lines.size() == 1 && line.empty())
            break;
        lines.push_back(ReadLine(line));
    }
    return lines;
}

CheckOutcome ClassifyCheck(const std::vector<ListedRelease>& listed, std::string_view installed) {
    CheckOutcome outcome;
    if (listed.empty())
        return outcome;
    const int c1 = Compare(listed[0], installed);
    std::size_t shown = 0;
    if (listed.size() == 1) {
        outcome.result = ResultOfOne(c1);
    } else {
        const int c2 = Compare(listed[1], installed);
        if (c1 == 1) {
            outcome.result = c2 == 2 ? UPDATE_CHECK_NEWER_AND_MAJOR : UPDATE_CHECK_NEWER;
            shown = c2 == 1 ? 1 : 0;
        } else if (c1 == -21) {
            outcome.result = UPDATE_CHECK_BAD_LIST;
        } else if (c1 == 2 && (c2 == 0 || c2 == -1)) {
            outcome.result = UPDATE_CHECK_NEW_MAJOR;
        } else {
            outcome.result = ResultOfOne(c2);
            shown = c2 == 1 ? 1 : 0;
        }
    }
    const bool offers =
        outcome.result == UPDATE_CHECK_NEWER || outcome.result == UPDATE_CHECK_NEWER_AND_MAJOR;
    // A newer version that offers no download turns the result into a bad list; fileRefused tells
    // the caller whether a refused file name was found in that line.
    if (offers && !listed[shown].OffersDownload()) {
        outcome.result = UPDATE_CHECK_BAD_LIST;
        outcome.fileRefused = listed[shown].fileRefused;
    }
    if (outcome.result != UPDATE_CHECK_BAD_LIST && outcome.result != UPDATE_CHECK_CURRENT)
        outcome.shown = listed[shown];
    return outcome;
}

// Slashes, backslashes, colons, percent signs and blanks are all excluded, so the name stays one
// segment of a path or URL. The ban on a leading dot also rules out "." and "..".
bool IsPlainName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '+' || c == '-';
    });
}

std::optional<QUrl> UpdateServerRoot(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
        url.hasFragment() || (!url.path().isEmpty() && url.path() != QLatin1String("/")))
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    const QString host = url.host();
    // QHostAddress reads numeric addresses and looks up no names, so a host name other than
    // localhost is not loopback and needs https.
    const bool loopback = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
                          QHostAddress(host).isLoopback();
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && loopback))
        return std::nullopt;
    // Rebuilt from the checked parts, which drops a trailing slash. port() is -1 when the text
    // names none, and setPort takes -1 as unset.
    QUrl root;
    root.setScheme(scheme);
    root.setHost(host);
    root.setPort(url.port());
    return root;
}

QString ElapsedText(int seconds, qint64 received, qint64 length) {
    if (length > 0)
        return Fill(app::ResText(297), {QString::number(seconds), app::FormatByteSize(received),
                                        app::FormatByteSize(length)});
    // Without a length the size comes first and the seconds second, the reverse of the other text;
    // the order must match the placeholders in each resource.
    return Fill(app::ResText(300), {app::FormatByteSize(received), QString::number(seconds)});
}

QString RateText(qint64 received, int divisorSeconds) {
    // A divisor of 0, as in the first second, is raised to 1 to avoid dividing by zero. The
    // division drops the remainder: 10000 bytes in 3 seconds give 3333.
    return Fill(app::ResText(303), {app::FormatByteSize(received / std::max(divisorSeconds, 1))});
}

QString SourceText(const QString& file, const QString& host) {
    return Fill(app::ResText(20180), {file, host});
}

QString NewUpdateText(const QString& version) {
    QString text = app::ResText(157);
    // The version goes in at character 13 of the text, not at a placeholder, so a change to that
    // wording must keep the position right. A shorter text gets it at its end.
    return text.insert(std::min<qsizetype>(13, text.size()), version);
}

}  // namespace velmarq::update

// The update check's rules without any network: version numbers, the published version file, what
// a check found, the names and address it accepts.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmarq::update {

// What a check found.
inline constexpr int UPDATE_CHECK_BAD_LIST = 0;
inline constexpr int UPDATE_CHECK_NEWER = 1;
inline constexpr int UPDATE_CHECK_NEW_MAJOR = 2;
inline constexpr int UPDATE_CHECK_NEWER_AND_MAJOR = 3;
inline constexpr int UPDATE_CHECK_OFFLINE = 4;
inline constexpr int UPDATE_CHECK_FETCH_FAILED = 5;
inline constexpr int UPDATE_CHECK_NO_VERSION = 8;
inline constexpr int UPDATE_CHECK_CURRENT = 9;

// How a download ended.
inline constexpr int UPDATE_DOWNLOAD_OK = 0;
inline constexpr int UPDATE_DOWNLOAD_OFFLINE = 4;
inline constexpr int UPDATE_DOWNLOAD_NO_REQUEST = 5;
inline constexpr int UPDATE_DOWNLOAD_FAILED = 7;
inline constexpr int UPDATE_DOWNLOAD_ABORTED = 10;
inline constexpr int UPDATE_DOWNLOAD_BAD_CHECKSUM = 11;

// The most of the version file that is read.
inline constexpr std::size_t kVersionFileLimit = 4096;

// True when every character is a decimal digit; the empty text is.
bool IsAllDigits(std::string_view text);

// Compares two dotted versions of one to four parts, a missing part counting as 0: 2 when the
// listed one's first part is greater, 1 when a later part is, 0 when equal, -1 when older; -21
// when the listed one does not parse, -22 when the installed one does not.
int CompareDottedVersions(std::string_view listed, std::string_view installed);

// One line of the version file: its version (the first seven characters) and the download it
// names.
struct ListedRelease {
    std::string version;
    bool wellFormed = true;  // false: the version runs on past seven characters, or a field is bad
    std::string sha256;      // 64 hex digits in lower case, or empty
    std::string file;        // the download's plain name, or empty
    bool fileRefused = false;  // "file=" named something that is not a plain name
    bool OffersDownload() const { return wellFormed && !sha256.empty() && !file.empty(); }
};

// Lines 1 and 2 of the first kVersionFileLimit bytes; an empty second line counts as none.
std::vector<ListedRelease> ParseVersionFile(std::string_view bytes);

struct CheckOutcome {
    int result = UPDATE_CHECK_BAD_LIST;
    // The release whose version is shown; for results 1 and 3 the one to download.
    std::optional<ListedRelease> shown;
    // The list is refused because the release to download names a file that is not plain.
    bool fileRefused = false;
};

// What the listed releases mean against the installed version, which must parse.
CheckOutcome ClassifyCheck(const std::vector<ListedRelease>& listed, std::string_view installed);

// A name that is safe as one path component: [A-Za-z0-9._+-], 1 to 64 characters, no leading dot.
bool IsPlainName(std::string_view name);

// The update server's root address: https (http only to a loopback host) with a host and an
// optional port, nothing else; none when the text is anything more or less.
std::optional<QUrl> UpdateServerRoot(const QString& text);

// The download page's texts: the elapsed time with what was copied, and the transfer rate (the
// bytes over the last non-zero elapsed seconds). A length of 0 or less means none was given.
QString ElapsedText(int seconds, qint64 received, qint64 length);
QString RateText(qint64 received, int divisorSeconds);

// "<file> from <host>".
QString SourceText(const QString& file, const QString& host);

// String 157 with the version in its place.
QString NewUpdateText(const QString& version);

}  // namespace velmarq::update

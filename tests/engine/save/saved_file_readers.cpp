/*
 * Reads saved files back through outside programs and turns their text output into values that
 * tests can compare. Three of the readers share one path: runEach lists the files, starts a Python
 * driver through the shell and splits its output into one PerFile for each input, which the caller
 * then interprets. ConvertWithMsgconvert runs msgconvert itself on numbered copies, and
 * JsonStringText decodes a quoted JSON string without any program. Results keep the order of the
 * input files, and a file that fails still has its place among them.
 */
#include "tests/engine/save/saved_file_readers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "store/model/utf.h"
#include "tests/support/sha256.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

// Starts the control lines in the driver's output. A script's own lines must not begin with it, or
// runEach would take them for control lines.
constexpr std::string_view kMarker = "== ";

// The command's standard output; its exit status in `status`.
std::string run(const std::string& command, int& status) {
    std::string output;
    // The command goes through the shell, so callers must quote each path they put into it.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    std::array<char, 65536> buffer{};
    // Reads to the end of the output before closing the pipe; a command still writing would
    // otherwise be cut off.
    for (std::size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        output.append(buffer.data(), n);
    // This is a wait status as from waitpid, not the bare exit code, so callers only compare it
    // with zero.
    status = pclose(pipe);
    return output;
}

std::string shellQuoted(const fs::path& path) {
    // Nothing is special to the shell within single quotes except the quote itself, which is
    // closed, escaped and reopened: a'b becomes 'a'\''b'.
    std::string out = "'";
    for (const char c : path.string())
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the script on every file through each_file.py; the output lines of each file, or why the
// script failed on it.
struct PerFile {
    std::vector<std::string> lines;
    // Keeps the leading word "error"; empty when the script reported none for this file.
    std::string error;
};

std::vector<PerFile> runEach(const char* script, const std::vector<fs::path>& files,
                             const fs::path& work) {
    // One slot for each input from the start, so a file the script never reached still has an
    // entry, with no lines.
    std::vector<PerFile> out(files.size());
    if (files.empty())
        return out;
    fs::create_directories(work);
    // Named after the script, so different scripts can share a work folder without overwriting
    // each other's list.
    const fs::path listing = work / (fs::path(script).stem().string() + ".list");
    {
        // The block closes the stream, so the list is fully on disk before the driver opens it.
        // Paths end in a NUL because they may contain line breaks.
        std::ofstream list(listing, std::ios::binary);
        for (const fs::path& file : files)
            list << file.string() << '\0';
    }
    int status = 0;
    const std::string output = run("/usr/bin/python3 " + shellQuoted(VELMARQ_EACH_FILE_SCRIPT) +
                                       " " + shellQuoted(script) + " " + shellQuoted(listing) +
                                       " 2>" + shellQuoted(listing.string() + ".err"),
                                   status);
    // A failure is recorded but does not end the function: whatever output arrived is still sorted
    // to its files.
    EXPECT_EQ(status, 0) << script;
    std::istringstream in(output);
    PerFile* current = nullptr;
    for (std::string line; std::getline(in, line);) {
        // "== 2" sends the lines after it to the third file, and "== error ..." marks the file
        // chosen last. Lines before the first marker, or after an index out of range, are dropped.
        if (line.starts_with(kMarker)) {
            const std::string rest = line.substr(kMarker.size());
            if (rest.starts_with("error ")) {
                if (current)
                    current->error = rest;
                continue;
            }
            const std::size_t index = std::stoul(rest);
            current = index < out.size() ? &out[index] : nullptr;
            continue;
        }
        if (current)
            current->lines.push_back(line);
    }
    return out;
}

std::string sha256OfHex(std::string_view hex) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(hex.size() / 2);
    // Two digits make a byte: "0aff" gives 0x0a and 0xff. A single digit left at the end is
    // ignored, and std::stoi throws on text that is not hex.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return velmarq::test::Sha256Hex(bytes);
}

// "word rest" split at the first blank.
std::pair<std::string, std::string> firstWord(std::string_view text) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos)
        return {std::string(text), {}};
    return {std::string(text.substr(0, blank)), std::string(text.substr(blank + 1))};
}

MsgListing msgListingOf(const PerFile& file) {
    MsgListing out;
    out.error = file.error;
    for (const std::string& line : file.lines) {
        // A line reads "kind path value". The path ends at the first blank, while the value keeps
        // its own blanks.
        const auto [kind, rest] = firstWord(line);
        const auto [path, value] = firstWord(rest);
        if (kind == "clsid" && path == "/") {
            out.rootClassId = value;
        } else if (kind == "stream") {
            out.streams[path] = sha256OfHex(firstWord(value).second);
        } else if (kind == "large") {
            // Here the second word is stored as it stands, next to digests computed above, so the
            // script must already have hashed a large stream.
            out.streams[path] = firstWord(value).second;
        } else if (kind == "text") {
            std::string text;
            for (std::size_t i = 0; i < value.size(); ++i) {
                // Undoes the escapes that keep a text on one line: \r and \n become control
                // characters, and any other escaped character, such as a second backslash, stands
                // for itself. A lone backslash at the end is kept.
                if (value[i] != '\\' || i + 1 == value.size()) {
                    text += value[i];
                    continue;
                }
                const char next = value[++i];
                text += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
            }
            out.texts[path] = text;
        }
    }
    return out;
}

EmlFacts emlFactsOf(const PerFile& file) {
    EmlFacts out;
    out.error = file.error;
    for (const std::string& line : file.lines) {
        const auto [path, rest] = firstWord(line);
        const std::size_t colon = rest.find(": ");
        // A line ending in a bare colon is a key with an empty value; other lines without ": " are
        // skipped.
        if (colon == std::string::npos) {
            if (rest.ends_with(":"))
                out.facts.push_back({path, rest.substr(0, rest.size() - 1), {}});
            continue;
        }
        // Split at the first ": " only, so "subject: Re: Hi" has the value "Re: Hi".
        out.facts.push_back({path, rest.substr(0, colon), rest.substr(colon + 2)});
        if (out.facts.back().key == "bytes")
            out.facts.push_back({path, "sha256", sha256OfHex(out.facts.back().value)});
    }
    return out;
}

std::optional<char32_t> hexUnit(std::string_view literal, std::size_t at) {
    // Four characters must remain. The literal's closing quote may be among them, but it fails the
    // digit test below.
    if (at + 4 > literal.size())
        return std::nullopt;
    char32_t unit = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = literal[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return std::nullopt;
        unit = unit * 16 + static_cast<char32_t>(digit);
    }
    return unit;
}

}  // namespace

// Values come in the order the script printed them; empty when no fact has this path and key.
std::vector<std::string> EmlFacts::values(std::string_view path, std::string_view key) const {
    std::vector<std::string> out;
    for (const EmlFact& fact : facts)
        if (fact.path == path && fact.key == key)
            out.push_back(fact.value);
    return out;
}

std::vector<MsgListing> ListMsgFiles(const std::vector<fs::path>& files, const fs::path& work) {
    std::vector<MsgListing> out;
    for (const PerFile& file : runEach(VELMARQ_DUMP_MSG_SCRIPT, files, work))
        out.push_back(msgListingOf(file));
    return out;
}

std::vector<EmlFacts> ReadEmlFiles(const std::vector<fs::path>& files, const fs::path& work) {
    std::vector<EmlFacts> out;
    for (const PerFile& file : runEach(VELMARQ_READ_EML_SCRIPT, files, work))
        out.push_back(emlFactsOf(file));
    return out;
}

std::vector<std::vector<std::string>> WordsNotWholeIn(const std::vector<fs::path>& files,
                                                      const fs::path& work) {
    std::vector<std::vector<std::string>> out;
    for (const PerFile& file : runEach(VELMARQ_WHOLE_CHARACTERS_SCRIPT, files, work)) {
        std::vector<std::string>& found = out.emplace_back();
        if (!file.error.empty())
            found.push_back(file.error);
        // The "checked " lines are no findings, so a file with nothing to report ends with an
        // empty list.
        for (const std::string& line : file.lines)
            if (!line.starts_with("checked "))
                found.push_back(line);
    }
    return out;
}

MsgconvertRun ConvertWithMsgconvert(const std::vector<fs::path>& files, const fs::path& work) {
    MsgconvertRun out;
    // Copies named by their index: msgconvert names its output after the input, in the current
    // folder, and saved files of different folders may share a name.
    fs::create_directories(work);
    std::string names;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // copy_file throws when the target exists, so the work folder must not hold copies from an
        // earlier call.
        fs::copy_file(files[i], work / (std::to_string(i) + ".msg"));
        names += " " + std::to_string(i) + ".msg";
    }
    int status = 0;
    // msgconvert runs inside the work folder so that its output lands there. The numbered names
    // need no quoting.
    if (!files.empty())
        run("cd " + shellQuoted(work) + " && msgconvert" + names + " >msgconvert.out 2>&1", status);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path eml = work / (std::to_string(i) + ".eml");
        // After a failed batch even an existing .eml is not accepted, and each file is converted
        // again alone.
        if (status == 0 && fs::is_regular_file(eml)) {
            out.converted.push_back(eml);
            continue;
        }
        // The batch failed: each file alone tells which of them msgconvert refuses.
        int alone = 0;
        const std::string words = run(
            "cd " + shellQuoted(work) + " && msgconvert " + std::to_string(i) + ".msg 2>&1", alone);
        if (alone == 0 && fs::is_regular_file(eml)) {
            out.converted.push_back(eml);
            continue;
        }
        // The empty entry keeps `converted` in step with `files`; `failures` has entries only for
        // refused files.
        out.converted.push_back(std::nullopt);
        out.failures.push_back(files[i].string() + ": " + words);
    }
    return out;
}

std::optional<std::string> JsonStringText(std::string_view literal) {
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"')
        return std::nullopt;
    std::string out;
    const std::size_t end = literal.size() - 1;
    for (std::size_t i = 1; i < end; ++i) {
        if (literal[i] != '\\') {
            out += literal[i];
            continue;
        }
        // A backslash right before the closing quote escapes nothing, so the literal is malformed.
        if (++i == end)
            return std::nullopt;
        switch (literal[i]) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u': {
                std::optional<char32_t> unit = hexUnit(literal, i + 1);
                if (!unit)
                    return std::nullopt;
                // Moves to the last hex digit; the loop's own step then passes it.
                i += 4;
                // A surrogate pair makes one code point.
                if (*unit >= 0xD800 && *unit < 0xDC00 && i + 2 < end && literal[i + 1] == '\\' &&
                    literal[i + 2] == 'u')
                    if (const auto low = hexUnit(literal, i + 3);
                        low && *low >= 0xDC00 && *low < 0xE000) {
                        unit = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
                        i += 6;
                    }
                store::utf::appendUtf8(out, *unit);
                break;
            }
            default:
                // Covers the quote, the backslash and the slash, which stand for themselves.
                out += literal[i];
        }
    }
    return out;
}

}  // namespace velmarq::engine::test

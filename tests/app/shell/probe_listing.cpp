/*
 * Runs the measurement program through the shell and turns its JSON lines into a ProbeListing.
 * RunProbe collects the output, splits it into lines and passes each to JsonMembers, where a
 * JsonReader flattens the object into a map of names to text. Numbers become integers only in
 * RunProbe, which takes a line with "folders" as the totals and every other non-empty line as an
 * item.
 */
#include "tests/app/shell/probe_listing.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

namespace velmarq::testing {
namespace {

// The only caller passes four hex digits, so three bytes are enough. For example 0xE9 gives 0xC3
// 0xA9.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// One position, m_at, is moved forward by all methods. Blanks between tokens are not skipped, so
// the text must be compact, as in {"a":1}.
class JsonReader {
  public:
    explicit JsonReader(const std::string& text) : m_text(text) {}

    // Calls itself for a nested object with the longer prefix: {"items":{"mail":3}} gives
    // "items.mail" with the text "3".
    void Object(const std::string& prefix, std::map<std::string, std::string>& members) {
        if (!Take('{'))
            return;
        while (m_at < m_text.size() && !Take('}')) {
            const std::string key = prefix + String();
            // String() does not move when there is no quote, so this return also keeps malformed
            // text from looping forever.
            if (!Take(':'))
                return;
            if (Peek() == '{')
                Object(key + ".", members);
            else if (Peek() == '"')
                members[key] = String();
            else
                members[key] = Number();
            Take(',');
        }
    }

  private:
    // The null character at the end lets callers compare without checking the bounds.
    char Peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }
    bool Take(char c) {
        if (Peek() != c)
            return false;
        ++m_at;
        return true;
    }
    std::string Number() {
        const std::size_t from = m_at;
        while (m_at < m_text.size() && m_text[m_at] != ',' && m_text[m_at] != '}')
            ++m_at;
        return m_text.substr(from, m_at - from);
    }
    std::string String() {
        std::string out;
        if (!Take('"'))
            return out;
        while (m_at < m_text.size() && m_text[m_at] != '"') {
            const char c = m_text[m_at++];
            // A backslash that ends the text has nothing to escape and is kept as it is.
            if (c != '\\' || m_at >= m_text.size()) {
                out.push_back(c);
                continue;
            }
            const char escaped = m_text[m_at++];
            switch (escaped) {
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u':
                    AppendUtf8(out, static_cast<std::uint32_t>(
                                        std::stoul(m_text.substr(m_at, 4), nullptr, 16)));
                    m_at += 4;
                    break;
                default:
                    out.push_back(escaped);
            }
        }
        Take('"');
        return out;
    }

    // Held by reference, so the text must outlive the reader.
    const std::string& m_text;
    std::size_t m_at = 0;
};

}  // namespace

std::map<std::string, std::string> JsonMembers(const std::string& line) {
    std::map<std::string, std::string> members;
    JsonReader(line).Object("", members);
    return members;
}

std::optional<std::filesystem::path> ProbeProgram() {
#ifdef VELMARQ_PROBE
    return std::filesystem::path(VELMARQ_PROBE);
#else
    const char* named = std::getenv("VELMARQ_PROBE");
    // An unset or empty name, or one where no file exists, counts as no program.
    if (named && *named && std::filesystem::exists(named))
        return std::filesystem::path(named);
    return std::nullopt;
#endif
}

std::optional<ProbeListing> RunProbe(const std::filesystem::path& program,
                                     const std::filesystem::path& file, bool advance) {
    // The quotes keep paths with spaces whole in the shell, and error output is dropped so that
    // only JSON is read.
    const std::string command = "'" + program.string() + "' '" + file.string() + "'" +
                                (advance ? " --advance" : "") + " --items 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return std::nullopt;
    // Starts with one line so that back() is valid; a final newline leaves an empty line, which is
    // skipped below.
    std::vector<std::string> lines(1);
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(static_cast<char>(c));
    }
    const int status = pclose(out);
    // A program ended by a signal has no exit code and counts as failed too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    ProbeListing listing;
    bool totals = false;
    for (const std::string& line : lines) {
        if (line.empty())
            continue;
        auto members = JsonMembers(line);
        if (members.count("folders")) {
            totals = true;
            listing.folders = std::stoull(members["folders"]);
            if (members.count("mail_counted"))
                listing.mailCounted = std::stoull(members["mail_counted"]);
            // Cuts off the six characters of "items.", so "items.mail" is stored under "mail".
            for (const auto& [key, value] : members)
                if (key.starts_with("items."))
                    listing.itemsByKind[key.substr(6)] = std::stoull(value);
            continue;
        }
        // Every item line needs "kind" and "attachments": a missing name yields empty text, on
        // which the conversions throw.
        listing.items.push_back({members["folder"],
                                 static_cast<std::uint32_t>(std::stoul(members["kind"])),
                                 members["subject"], std::stoull(members["attachments"])});
    }
    if (!totals)
        return std::nullopt;
    return listing;
}

}  // namespace velmarq::testing

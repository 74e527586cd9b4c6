/*
 * Runs unrtf on a file through a shell pipe and gives back its text without the banner, and splits
 * text into words so that results can be compared regardless of line layout.
 */
#include "tests/support/rtf_text_oracle.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <sstream>

namespace velmarq::test {

std::optional<std::string> unrtfText(const std::filesystem::path& rtf) {
    const std::string command = "unrtf --text '" + rtf.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return std::nullopt;
    std::string out;
    std::array<char, 4096> buffer;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    // The banner ends with a line of dashes.
    const auto rule = out.find("-----------------\n");
    // The match is 17 dashes and a newline, hence 18; a longer line of dashes matches at its tail.
    // Output without such a line is returned whole.
    return rule == std::string::npos ? out : out.substr(rule + 18);
}

std::vector<std::string> textWords(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

}  // namespace velmarq::test

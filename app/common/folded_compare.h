// Text compared the program's way: the letters A to Z fold to a to z, every other byte stays as
// it is. Works on the UTF-8 bytes in place, so sorting, filtering and searching build no strings.
#pragma once

#include <string>
#include <string_view>

namespace velmarq::app {

inline char FoldAZ(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// <0, 0 or >0 as a is before, the same as or after b, byte by byte once folded.
int CompareFolded(std::string_view a, std::string_view b);

// The text with A to Z folded: the form ContainsFolded takes a needle in.
std::string Folded(std::string_view text);

// Whether the folded needle occurs in the haystack once that is folded (an empty needle always).
bool ContainsFolded(std::string_view haystack, std::string_view foldedNeedle);

}  // namespace velmarq::app

/*
 * Compares and searches text one byte at a time through FoldAZ. ContainsFolded folds only the
 * haystack, so its needle must have gone through Folded first.
 */
#include "app/common/folded_compare.h"

#include <algorithm>

namespace velmarq::app {

int CompareFolded(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Unsigned, so that bytes from 0x80 up sort after ASCII even where char is signed.
        const auto x = static_cast<unsigned char>(FoldAZ(a[i]));
        const auto y = static_cast<unsigned char>(FoldAZ(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string Folded(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldAZ);
    return folded;
}

bool ContainsFolded(std::string_view haystack, std::string_view foldedNeedle) {
    const auto found =
        std::search(haystack.begin(), haystack.end(), foldedNeedle.begin(), foldedNeedle.end(),
                    [](char h, char n) { return FoldAZ(h) == n; });
    // In an empty haystack even an empty needle gives end(), hence the second test.
    return found != haystack.end() || foldedNeedle.empty();
}

}  // namespace velmarq::app

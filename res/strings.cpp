#include "res/strings.h"

#include <algorithm>
#include <cassert>

namespace velmarq::res {
namespace {

struct Entry {
    int id;
    std::string_view text;
};

// Sorted by number.
constexpr Entry kStrings[] = {
    {232, "Yes"},
    {240, "No"},
    {282, "Another instance of this application is already running."},
    {327, "%.2f GB"},
    {331, "%.2f MB"},
    {336, "%.2f KB"},
    {405, "%.2f bytes"},
};

}  // namespace

std::optional<std::string_view> FindStringText(int id) {
    const auto* end = std::end(kStrings);
    const auto* it = std::lower_bound(std::begin(kStrings), end, id,
                                      [](const Entry& e, int wanted) { return e.id < wanted; });
    if (it == end || it->id != id)
        return std::nullopt;
    return it->text;
}

std::string_view StringText(int id) {
    const auto text = FindStringText(id);
    assert(text && "a string number the table lacks");
    return text.value_or(std::string_view());
}

}  // namespace velmarq::res

#include "engine/core/text_form.h"

namespace velmarq::engine {

std::string FormatText(std::string_view form, std::initializer_list<std::string_view> values) {
    constexpr std::string_view kPlace = "%s";
    std::string out;
    auto value = values.begin();
    for (std::size_t at = 0;;) {
        const std::size_t place = form.find(kPlace, at);
        out.append(form.substr(at, place - at));
        if (place == std::string_view::npos)
            return out;
        if (value != values.end())
            out.append(*value++);
        at = place + kPlace.size();
    }
}

}  // namespace velmarq::engine

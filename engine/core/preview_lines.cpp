#include "engine/core/preview_lines.h"

#include "engine/core/item_time.h"
#include "engine/core/text_form.h"

namespace velmarq::engine {

void PreviewLines::add(std::string_view format, std::string_view value) {
    text_ += FormatText(format, {value});
}

std::optional<FileTime> PreviewLines::addTime(std::string_view format,
                                              const std::optional<pst::RawValue>& stored) {
    const std::optional<ItemTime> time = ItemTimeFromStored(stored);
    if (!time)
        return std::nullopt;
    // A time whose local form cannot be worked out is still the item's time; it only has no line.
    const std::string text = TimeText(*time);
    if (!text.empty())
        add(format, text);
    return time->fileTime;
}

}  // namespace velmarq::engine

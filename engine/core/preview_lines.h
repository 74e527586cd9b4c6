// The labelled lines of an item's preview text (" Subject : %s\r\n" and its kin), and the tables
// that say which field of a record fills which line. Each line is a fixed text with one "%s"; the
// value is put in as it stands, never read as a format.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/engine_records.h"
#include "pst/item/decoded_item.h"

namespace velmarq::engine {

// The lines more than one kind of item shows.
inline constexpr std::string_view kSubjectLine = " Subject : %s\r\n";
inline constexpr std::string_view kStartTimeLine = " Start Time : %s\r\n";
inline constexpr std::string_view kEndTimeLine = " End Time : %s\r\n";
inline constexpr std::string_view kBodyLine = " Body : %s\r\n";

class PreviewLines {
  public:
    void add(std::string_view format, std::string_view value);
    // Adds the line when the value is present; a present empty value gives a line too.
    void addIfPresent(std::string_view format, const std::optional<std::string>& value) {
        if (value)
            add(format, *value);
    }
    // Adds the line with the time's text when the value holds a time (times before 1970
    // included); returns that time as stored.
    std::optional<FileTime> addTime(std::string_view format,
                                    const std::optional<pst::RawValue>& stored);

    const std::string& text() const { return text_; }
    bool empty() const { return text_.empty(); }

  private:
    std::string text_;
};

// A line fed by a text field of record R.
template <class R>
struct TextLine {
    std::string_view format;
    std::optional<std::string> R::*field;
};

// A line fed by a stored FILETIME of record R.
template <class R>
struct TimeLine {
    std::string_view format;
    std::optional<pst::RawValue> R::*field;
};

template <class R>
void AddTextLines(PreviewLines& lines, const R& record, std::span<const TextLine<R>> table) {
    for (const TextLine<R>& line : table)
        lines.addIfPresent(line.format, record.*(line.field));
}

}  // namespace velmarq::engine

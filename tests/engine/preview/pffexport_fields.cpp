/*
 * Turns the text that pffexport writes for an item into values a test can compare. Lines made of a
 * name, a colon, tabs and a value become fields looked up by name, with one set of fields for each
 * file of a given name below a folder. A time stays text there until it is asked for by name and
 * converted to a FileTime.
 */
#include "tests/engine/preview/pffexport_fields.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

namespace velmarq::engine::test {

ExportedFields ReadExportedFields(const std::filesystem::path& path) {
    ExportedFields fields;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Needs the tab after the colon, so a colon inside a time doesn't split the line.
        const std::size_t colon = line.find(":\t");
        if (colon == std::string::npos)
            continue;
        const std::size_t value = line.find_first_not_of('\t', colon + 1);
        fields.emplace(line.substr(0, colon), value == std::string::npos ? "" : line.substr(value));
    }
    return fields;
}

std::vector<ExportedFields> ExportedItems(const std::filesystem::path& root,
                                          const std::string& file) {
    std::vector<ExportedFields> items;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.path().filename() == file)
            items.push_back(ReadExportedFields(e.path()));
    return items;
}

std::optional<FileTime> ExportedTime(const ExportedFields& fields, const std::string& name) {
    const auto it = fields.find(name);
    if (it == fields.end())
        return std::nullopt;
    // The digits after the dot are read as a whole number of nanoseconds, so nine digits are
    // expected. Input that ends early or has an unknown month gives no time.
    std::istringstream in(it->second);
    std::string month;
    int day = 0;
    char comma = 0;
    int year = 0, hour = 0, minute = 0, second = 0;
    char c1 = 0, c2 = 0, dot = 0;
    std::int64_t nanos = 0;
    in >> month >> day >> comma >> year >> hour >> c1 >> minute >> c2 >> second >> dot >> nanos;
    static const std::vector<std::string> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto m = std::find(months.begin(), months.end(), month);
    if (!in || m == months.end())
        return std::nullopt;
    using namespace std::chrono;
    const sys_days date = year_month_day{std::chrono::year{year},
                                         std::chrono::month{unsigned(m - months.begin() + 1)},
                                         std::chrono::day{unsigned(day)}};
    const std::int64_t seconds =
        date.time_since_epoch().count() * 86400 + hour * 3600 + minute * 60 + second;
    // 11644473600 is the number of seconds from 1601 to 1970, and a unit is 100 ns: 1970 plus 100
    // ns gives 116444736000000001.
    return static_cast<FileTime>((seconds + 11644473600) * 10'000'000 + nanos / 100);
}

}  // namespace velmarq::engine::test

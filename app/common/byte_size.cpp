#include "app/common/byte_size.h"

#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "app/common/res_text.h"
#include "res/strings.h"

namespace velmarq::app {
namespace {

constexpr int kGigabytesText = 327;  // "%.2f GB"
constexpr int kMegabytesText = 331;  // "%.2f MB"
constexpr int kKilobytesText = 336;  // "%.2f KB"
constexpr int kBytesText = 405;      // "%d bytes": a count of bytes has no fraction

// The number with two decimals in the place of "%.2f". std::to_chars ignores the C locale, so a
// German LC_NUMERIC cannot turn the point into a comma.
QString FillIn(int textId, double value) {
    std::array<char, 64> digits{};
    const auto done = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                    std::chars_format::fixed, 2);
    std::string text(res::StringText(textId));
    const std::string_view number(digits.data(),
                                  static_cast<std::size_t>(done.ptr - digits.data()));
    if (const auto at = text.find("%.2f"); at != std::string::npos)
        text.replace(at, 4, number);
    return QString::fromUtf8(text);
}

}  // namespace

QString FormatByteSize(std::int64_t bytes) {
    // The product is taken in single precision, as the sizes have always been shown.
    const auto scaled = [bytes](float unit) {
        return static_cast<double>(static_cast<float>(bytes) * unit);
    };
    if (bytes / (std::int64_t{1} << 30) != 0)
        return FillIn(kGigabytesText, scaled(1.0f / 1073741824.0f));
    if (bytes / (std::int64_t{1} << 20) != 0)
        return FillIn(kMegabytesText, scaled(1.0f / 1048576.0f));
    if (bytes / 1024 != 0)
        return FillIn(kKilobytesText, scaled(1.0f / 1024.0f));
    return ResTextWith(kBytesText, QString::number(bytes));
}

}  // namespace velmarq::app

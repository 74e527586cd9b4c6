// 8-bit text of a Windows code page to UTF-8 and back, over glibc's iconv. Each conversion opens
// its own iconv descriptor, so one converter may serve any number of threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmarq::pst {

inline constexpr std::uint32_t kDefaultCodePage = 1252;
inline constexpr std::uint32_t kCodePageUtf8 = 65001;

// The iconv name of a Windows code page this build converts (1250-1258, 874, 932, 936, 949, 950,
// 65001, 20127, the ISO 8859 and DOS pages, ...), or nothing. UTF-16 and UTF-32 pages are not
// 8-bit text and are not listed.
std::optional<std::string_view> iconvNameOfCodePage(std::uint32_t codePage);

// The code page of an item's 8-bit text: PR_MESSAGE_CODEPAGE (0x3FFD) when present and
// convertible, else PR_INTERNET_CPID (0x3FDE) on the same terms, else the default. A value of 0
// (the system code page on Windows) counts as absent.
std::uint32_t chooseItemCodePage(std::optional<std::uint32_t> messageCodePage,
                                 std::optional<std::uint32_t> internetCodePage,
                                 std::uint32_t defaultCodePage);

class CodePageConverter {
  public:
    // A default that cannot be converted becomes 1252.
    explicit CodePageConverter(std::uint32_t defaultCodePage = kDefaultCodePage);

    std::uint32_t defaultCodePage() const { return default_; }

    // The bytes as UTF-8. A code page that cannot be converted is read as the default; a byte
    // sequence invalid in the code page becomes U+FFFD and the conversion goes on after its first
    // byte.
    std::string toUtf8(std::span<const std::uint8_t> bytes, std::uint32_t codePage) const;
    std::string toUtf8(std::string_view bytes, std::uint32_t codePage) const;

    // UTF-8 text in the code page (or the default, as above). A character the code page lacks,
    // or an invalid UTF-8 sequence, becomes "?".
    std::string fromUtf8(std::string_view utf8, std::uint32_t codePage) const;

  private:
    std::uint32_t usable(std::uint32_t codePage) const;

    std::uint32_t default_;
};

}  // namespace velmarq::pst

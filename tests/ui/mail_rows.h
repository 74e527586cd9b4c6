// Rows of a mail folder for the mail list's tests, and the time zone a test runs in.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "app/recovered_folders.h"
#include "engine/item_time.h"

namespace velmarq::testing {

inline engine::ItemTime TimeAt(std::int64_t unixSeconds) {
    const auto fileTime =
        static_cast<std::uint64_t>((unixSeconds + 11'644'473'600LL) * 10'000'000LL);
    return *engine::ItemTimeFromFileTime(fileTime);
}

struct MailRowSpec {
    std::string from;
    std::string to;
    std::string subject;
    std::optional<std::int64_t> unixSeconds;
    std::uint32_t attachments = 0;
    char readState = '1';
    char importance = '1';
    std::uint32_t kind = 1;
};

inline app::MailItemSummary MailRow(const MailRowSpec& spec, std::uint64_t nid = 0) {
    app::MailItemSummary row;
    row.nKind = spec.kind;
    row.chImportance = spec.importance;
    row.chReadState = spec.readState;
    row.strFrom = spec.from;
    row.strTo = spec.to;
    row.strSubject = spec.subject;
    row.nAttachments = spec.attachments;
    if (spec.unixSeconds)
        row.ftTime = TimeAt(*spec.unixSeconds);
    if (nid != 0)
        row.nItemRef = engine::ItemHandle{static_cast<pst::NodeIndex>(nid), nid, 1};
    return row;
}

// The local time zone for as long as it lives (a POSIX rule such as "JST-9").
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::optional<std::string> m_old;
};

}  // namespace velmarq::testing

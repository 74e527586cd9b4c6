// Rows of a mail folder for the mail list's tests, and the time zone a test runs in.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "app/filing/recovered_folders.h"
#include "engine/core/item_time.h"
#include "tests/support/scoped_time_zone.h"

namespace velmarq::testing {

// Builds mail rows from short specs. MailRow copies a MailRowSpec into an app::MailItemSummary and
// passes a set time through TimeAt, which shifts Unix seconds to 1601 and scales them to 100 ns
// units, so 0 becomes 116444736000000000.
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
    // An unset time keeps the row's default ftTime, unlike second 0, which is a real time in 1970.
    if (spec.unixSeconds)
        row.ftTime = TimeAt(*spec.unixSeconds);
    // With nid 0 the row keeps its default item reference.
    if (nid != 0)
        row.nItemRef = engine::ItemHandle{static_cast<pst::NodeIndex>(nid), nid, 1};
    return row;
}

}  // namespace velmarq::testing

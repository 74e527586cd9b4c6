// One mail named outside the mail list's rows: a "Find Message" hit, or the mail a view asks to
// save. Hits live in a vector, so there is no link to the next one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/item_handle.h"
#include "engine/core/item_time.h"

namespace velmarq::app {

struct ItemSummaryRecord {
    int nKind = 1;  // the row's kind; hits are always mail
    std::string strFrom;
    std::string strTo;
    std::string strSubject;
    std::string strFolder;  // the recovered folder that holds the row
    std::string strText;    // the text of a row that is not a mail
    std::vector<std::string> arrStrings;
    int nAttachments = 0;
    std::optional<engine::ItemTime> ftTime;
    engine::ItemHandle nItemRef;  // the item, to load or save it again; all a save reads
};

}  // namespace velmarq::app

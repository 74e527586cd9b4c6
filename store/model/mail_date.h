// The date a mail is shown with: when it was sent, else when it arrived.
#pragma once

#include <optional>

#include "store/model/file_time.h"
#include "store/model/mapi_message.h"

namespace velmarq::store {

// PR_CLIENT_SUBMIT_TIME, else PR_MESSAGE_DELIVERY_TIME. A time of zero or past the year 9999 is
// no date (a damaged or unset value) and gives way to the next; nothing when neither is usable.
std::optional<FileTime> mailDateOf(const MapiMessage& message);

}  // namespace velmarq::store

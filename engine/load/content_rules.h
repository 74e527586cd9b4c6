// Which decoded items the tree load lists.
#pragma once

#include "pst/item/decoded_item.h"

namespace velmarq::engine {

// Appointments, contacts, journal entries, notes, tasks and distribution lists always have
// content; a mail needs a subject, a conversation topic, a body (plain, HTML or RTF) or
// attachments.
bool HasListableContent(const pst::DecodedItem& item);
// The stricter test of the duplicate retry: a mail counts only through a body or attachments, so
// that a copy holding a bare subject is still worth replacing.
bool HasContentForRetry(const pst::DecodedItem& item);

}  // namespace velmarq::engine

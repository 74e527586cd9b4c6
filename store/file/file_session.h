// The session of saves as files: no PST store is made. Its items are file-backed
// (createMessageFromMsgFile), and its default store is an in-memory holding place: items saved in
// its one folder wait there, by entry id, until the writer of the item that contains them fetches
// them as embedded messages and removes them. Nothing in the holding place is ever written out.
#pragma once

#include <memory>

#include "store/mail_file/mail_file_options.h"
#include "store/model/mail_session.h"

namespace velmarq::store {

// The name of the holding folder, the name the writers look for embedded items in.
inline constexpr const char* kHoldingFolderName = "Deleted Items";

std::unique_ptr<IMailSession> makeFileSession(MailFileOptions options = {});

}  // namespace velmarq::store

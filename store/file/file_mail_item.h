// A message backed by a file of its own rather than a store: built in memory with its own
// named-property registry, written as MSG at its path by save(), or into any other file by
// saveAs() whether saved or not.
#pragma once

#include <filesystem>
#include <memory>

#include "store/mail_file/mail_file_options.h"
#include "store/model/mail_item.h"

namespace velmarq::store {

// The item for path. Nothing is written until save() or saveAs().
std::unique_ptr<IMailItem> makeFileMailItem(std::filesystem::path path,
                                            MailFileOptions options = {});

}  // namespace velmarq::store

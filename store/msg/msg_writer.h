// The MSG writer: one message as a Unicode .msg file (an OLE compound file): its properties,
// recipients, attachments and embedded messages, and the map of its named properties. What the
// format cannot hold (more than 2,048 recipients or attachments in one message, named properties
// past the last id) is left out and counted.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>

#include "store/model/mail_item.h"
#include "store/pst/output_sink.h"

namespace velmarq::store {

inline constexpr std::size_t kMsgMaxRecipients = 2048;
inline constexpr std::size_t kMsgMaxAttachments = 2048;

using MsgLeftOut = SaveAsLeftOut;

using OutputWrapper = OutputWrap;

// Writes the file into the sink from offset 0, then flushes and commits it. Throws StoreError;
// the sink is discarded on any failure.
MsgLeftOut writeMsg(const MapiMessage& message, OutputSink& sink);

// A new file at path, made visible only when complete and never in place of an existing file.
// Throws StoreError (OutputFile for the file itself); nothing is left at the path or beside it
// after a failure.
MsgLeftOut saveMsgFile(const MapiMessage& message, const std::filesystem::path& path,
                       const OutputWrapper& wrap = {});

}  // namespace velmarq::store

// A message as a MIME file (RFC 5322, 2045 to 2049): headers from the message's own properties,
// the plain and HTML bodies as alternatives, inline images beside the HTML, attachments and
// embedded messages (message/rfc822, built the same way).
#pragma once

#include <filesystem>

#include "store/model/mapi_message.h"
#include "store/pst/output_sink.h"

namespace velmarq::store {

// The file's bytes, CRLF line ends. Throws StoreError (Io) when an attachment's source file
// cannot be read.
Bytes EmlBytes(const MapiMessage& message);

// Writes the file through the sink: written, flushed, committed; on any failure discarded and
// reported as StoreError (OutputFile for the sink's own failures).
void WriteEml(const MapiMessage& message, OutputSink& sink);

// A new file at path through TemporaryOutputFile: never replaces an existing file, leaves nothing
// behind on failure. Throws StoreError.
void WriteEmlFile(const MapiMessage& message, const std::filesystem::path& path,
                  const OutputWrap& wrap = {});

}  // namespace velmarq::store

// The MIME type of an attachment guessed from its file name (PR_ATTACH_MIME_TAG), for the
// back-ends that need one (EML).
#pragma once

#include <string_view>

namespace velmarq::store {

// By the extension, compared without regard to the case of A to Z; "application/octet-stream"
// when the extension is unknown or missing.
std::string_view mimeTypeForFileName(std::string_view fileName);

}  // namespace velmarq::store

// A GMime stream that reads bytes the message already holds, sharing them rather than copying
// them into a stream of GMime's own: an attachment is then in memory once while its part is
// written. Read-only; substreams share the same bytes.
#pragma once

#include <gmime/gmime.h>

#include "store/eml/gmime_library.h"
#include "store/model/shared_bytes.h"

namespace velmarq::store::eml {

GRef<GMimeStream> newBytesStream(SharedBytes bytes);

}  // namespace velmarq::store::eml

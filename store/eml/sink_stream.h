// A GMime stream that writes into an OutputSink, so that GMime writes the file itself and the
// sink's failures (a full disk, an injected failure in a test) reach the writer.
#pragma once

#include <gmime/gmime.h>

#include <exception>

#include "store/eml/gmime_library.h"
#include "store/pst/output_sink.h"

namespace velmarq::store::eml {

// Appends from offset 0. A failing write makes GMime's write fail; the sink's exception is kept
// and rethrown by rethrowSinkFailure.
GRef<GMimeStream> newSinkStream(OutputSink& sink);
void rethrowSinkFailure(GMimeStream* stream);

}  // namespace velmarq::store::eml

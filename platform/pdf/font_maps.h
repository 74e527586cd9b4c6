// Pango's font maps: one per thread, as pango keeps its default, so that fonts are loaded once
// per thread and no pango object crosses threads.
#pragma once

typedef struct _PangoFontMap PangoFontMap;

namespace velmarq::platform {

// The calling thread's cairo font map (not a new reference), counted until pango finishes it.
PangoFontMap* ThreadFontMap();

}  // namespace velmarq::platform

// GMime for this process, and ownership of its objects.
#pragma once

#include <glib-object.h>

#include <memory>

namespace velmarq::store::eml {

// Initialises GMime once per process; safe from any thread.
void ensureGMime();

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object)
            g_object_unref(object);
    }
};

// An owned reference to a GObject (GMime's messages, parts, streams).
template <class T>
using GRef = std::unique_ptr<T, GObjectUnref>;

}  // namespace velmarq::store::eml

// GMime for this process, and ownership of its objects.
#pragma once

#include <glib-object.h>

#include <memory>

namespace velmarq::store::eml {

// Initialises GMime once per process; safe from any thread.
void ensureGMime();

// The type of one of our own GObject classes, its class made on the first call and kept for the
// process's life. GLib makes a class when its first object is made, on that thread, and orders
// the other threads' reads of it with its own atomics, which a thread checker cannot see inside
// an uninstrumented library; made behind a C++ static here, every later use is ordered after it
// in a way such a checker can follow.
template <GType (*GetType)()>
GType ClassMadeOnce() {
    static const GType type = [] {
        const GType made = GetType();
        g_type_class_ref(made);  // never given back
        return made;
    }();
    return type;
}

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

#include "store/eml/gmime_library.h"

#include <gmime/gmime.h>

#include <mutex>

namespace velmarq::store::eml {

namespace {

// A message's date holds the time zone GMime reads back from its Date header, and GLib frees a
// zone, and takes it out of its table, when its last date goes: writers on several threads then
// make and free the same zone over and over, under GLib's own lock. The zone of the dates this
// writer sets (UTC) is kept for the process's life instead.
void keepUtcZone() {
    GDateTime* date = g_date_time_new_from_unix_utc(0);
    GMimeMessage* message = g_mime_message_new(TRUE);
    if (date != nullptr && message != nullptr) {
        g_mime_message_set_date(message, date);
        if (GDateTime* read = g_mime_message_get_date(message))
            g_date_time_ref(read);  // never given back
    }
    if (message != nullptr)
        g_object_unref(message);
    if (date != nullptr)
        g_date_time_unref(date);
}

}  // namespace

void ensureGMime() {
    static std::once_flag once;
    // Never shut down: other threads may still hold GMime objects when the process ends.
    std::call_once(once, [] {
        g_mime_init();
        keepUtcZone();
        // The base of our own streams, made here so that ClassMadeOnce's order covers it too.
        g_type_class_ref(GMIME_TYPE_STREAM);  // never given back
    });
}

}  // namespace velmarq::store::eml

#include "platform/pdf/font_maps.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/pdf/pdf_document.h"

namespace velmarq::platform {
namespace {

// Pango may finish a font map on its own fontconfig thread, after the last reference here goes;
// cairo's and fontconfig's caches can be freed only once every map's fonts are gone, or they
// assert. So the maps still alive are counted.
struct LiveMaps {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
};

LiveMaps& liveMaps() {
    static LiveMaps maps;
    return maps;
}

constexpr const char* kCountedKey = "velmarq-counted";

void mapFinished(gpointer) {
    auto& maps = liveMaps();
    const std::lock_guard lock(maps.mutex);
    --maps.count;
    maps.changed.notify_all();
}

}  // namespace

PangoFontMap* ThreadFontMap() {
    {
        // fontconfig's configuration is loaded here, under the lock every thread takes for its
        // first map, rather than on pango's own thread, which would leave the lock-free reads of
        // it by the drawing threads ordered only inside fontconfig and glib.
        const std::lock_guard lock(liveMaps().mutex);
        FcInit();
    }
    PangoFontMap* map = pango_cairo_font_map_get_default();
    auto* object = G_OBJECT(map);
    if (g_object_get_data(object, kCountedKey) == nullptr) {
        {
            const std::lock_guard lock(liveMaps().mutex);
            ++liveMaps().count;
        }
        // An object's data is freed at the very end of its finalization, fonts and all.
        g_object_set_data_full(object, kCountedKey, &liveMaps(), mapFinished);
        // Pango loads fontconfig's configuration on a thread of its own; waiting for it here
        // means no load is still under way when the caches are freed, whatever the document
        // drew (a document of images only asks for no font at all).
        if (PANGO_IS_FC_FONT_MAP(map))
            pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(map));
    }
    return map;
}

void ReleasePdfLibraryCaches() {
    pango_cairo_font_map_set_default(nullptr);
    auto& maps = liveMaps();
    std::unique_lock lock(maps.mutex);
    if (!maps.changed.wait_for(lock, std::chrono::seconds(10), [&] { return maps.count == 0; }))
        return;
    cairo_debug_reset_static_data();
    FcFini();
}

}  // namespace velmarq::platform

/*
 * Lets GMime write straight into an OutputSink, at the offset the stream's own position gives, and
 * carries C++ exceptions past GMime's C code. A failed write leaves its exception in the stream
 * and returns -1; rethrowSinkFailure raises it afterwards, so call it while the stream is still
 * held. The sink is borrowed and must outlive every write.
 */
#include "store/eml/sink_stream.h"

#include <span>

extern "C" {

struct VelmarqSinkStream {
    GMimeStream parent;
    velmarq::store::OutputSink* sink;
    // A pointer because GObject allocates the instance as raw memory and runs no C++ constructor
    // or destructor: init creates it, finalize deletes it.
    std::exception_ptr* failure;
};

struct VelmarqSinkStreamClass {
    GMimeStreamClass parent;
};

}  // extern "C"

G_DEFINE_TYPE(VelmarqSinkStream, velmarq_sink_stream, GMIME_TYPE_STREAM)

namespace {

GType streamType() {
    return velmarq::store::eml::ClassMadeOnce<velmarq_sink_stream_get_type>();
}

VelmarqSinkStream* self(GMimeStream* stream) {
    return G_TYPE_CHECK_INSTANCE_CAST(stream, streamType(), VelmarqSinkStream);
}

ssize_t sinkWrite(GMimeStream* stream, const char* buffer, size_t length) {
    VelmarqSinkStream* sink = self(stream);
    // After one failure the sink is not touched again, so the first exception is the one kept.
    if (*sink->failure)
        return -1;
    try {
        sink->sink->writeAt(static_cast<std::uint64_t>(stream->position),
                            std::span(reinterpret_cast<const std::uint8_t*>(buffer), length));
    } catch (...) {
        // Nothing may cross GMime's C frames: the failure waits for the caller.
        *sink->failure = std::current_exception();
        return -1;
    }
    // Moves only after a successful write: 100 bytes written at 0 put the next write at 100.
    stream->position += static_cast<gint64>(length);
    return static_cast<ssize_t>(length);
}

ssize_t noRead(GMimeStream*, char*, size_t) {
    return -1;
}
// Flush and close report success but leave the sink alone; both remain its owner's business.
int nothingToDo(GMimeStream*) {
    return 0;
}
gboolean atEnd(GMimeStream*) {
    return TRUE;
}
int noReset(GMimeStream*) {
    return -1;
}
gint64 noSeek(GMimeStream*, gint64, GMimeSeekWhence) {
    return -1;
}
gint64 tell(GMimeStream* stream) {
    return stream->position;
}
gint64 noLength(GMimeStream*) {
    return -1;
}
GMimeStream* noSubstream(GMimeStream*, gint64, gint64) {
    return nullptr;
}

void finalize(GObject* object) {
    delete self(GMIME_STREAM(object))->failure;
    // Must come last, as the parent's finalize ends the object's life.
    G_OBJECT_CLASS(velmarq_sink_stream_parent_class)->finalize(object);
}

}  // namespace

static void velmarq_sink_stream_class_init(VelmarqSinkStreamClass* klass) {
    GMimeStreamClass* stream = GMIME_STREAM_CLASS(klass);
    stream->read = noRead;
    stream->write = sinkWrite;
    stream->flush = nothingToDo;
    stream->close = nothingToDo;
    stream->eos = atEnd;
    stream->reset = noReset;
    stream->seek = noSeek;
    stream->tell = tell;
    stream->length = noLength;
    stream->substream = noSubstream;
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void velmarq_sink_stream_init(VelmarqSinkStream* stream) {
    stream->sink = nullptr;
    stream->failure = new std::exception_ptr();
}

namespace velmarq::store::eml {

GRef<GMimeStream> newSinkStream(OutputSink& sink) {
    ensureGMime();
    auto* stream = static_cast<VelmarqSinkStream*>(g_object_new(streamType(), nullptr));
    stream->sink = &sink;
    // Starts at position 0, with -1 for no upper bound.
    g_mime_stream_construct(GMIME_STREAM(stream), 0, -1);
    return GRef<GMimeStream>(GMIME_STREAM(stream));
}

void rethrowSinkFailure(GMimeStream* stream) {
    if (const std::exception_ptr failure = *self(stream)->failure)
        std::rethrow_exception(failure);
}

}  // namespace velmarq::store::eml

/*
 * Defines a GObject subclass of GMimeStream whose instances read from a SharedBytes. A new stream
 * comes from newBytesStream or, through the class table, from substream; both go through
 * newStream, which hands over the bytes and sets the bounds. Reading, seeking and the end test all
 * take their limit from endOf and share the position kept in the parent struct.
 */
#include "store/eml/bytes_stream.h"

#include <algorithm>
#include <cstring>

extern "C" {

struct VelmarqBytesStream {
    GMimeStream parent;
    // Owned by the instance and held by pointer because GObject allocates the struct without
    // running C++ constructors: init creates it, finalize deletes it.
    velmarq::store::SharedBytes* bytes;
};

struct VelmarqBytesStreamClass {
    GMimeStreamClass parent;
};

}  // extern "C"

G_DEFINE_TYPE(VelmarqBytesStream, velmarq_bytes_stream, GMIME_TYPE_STREAM)

namespace {

GType streamType() {
    return velmarq::store::eml::ClassMadeOnce<velmarq_bytes_stream_get_type>();
}

using velmarq::store::SharedBytes;

VelmarqBytesStream* self(GMimeStream* stream) {
    return G_TYPE_CHECK_INSTANCE_CAST(stream, streamType(), VelmarqBytesStream);
}

GMimeStream* newStream(const SharedBytes& bytes, gint64 start, gint64 end) {
    auto* stream = static_cast<VelmarqBytesStream*>(g_object_new(streamType(), nullptr));
    *stream->bytes = bytes;
    g_mime_stream_construct(GMIME_STREAM(stream), start, end);
    return GMIME_STREAM(stream);
}

// The end of what the stream may read: its bound, never past the bytes.
gint64 endOf(GMimeStream* stream) {
    const auto size = static_cast<gint64>(self(stream)->bytes->size());
    // A negative bound means no bound: with 100 bytes, bounds of -1 and 120 both give 100.
    return stream->bound_end < 0 ? size : std::min(stream->bound_end, size);
}

ssize_t readBytes(GMimeStream* stream, char* buffer, size_t length) {
    const gint64 left = endOf(stream) - stream->position;
    if (left < 0 || stream->position < 0)
        return -1;
    // With 100 bytes and the position at 90, a request for 4096 gives 10; the next read gives 0,
    // which is the end and not an error.
    const auto n = static_cast<std::size_t>(std::min<gint64>(left, static_cast<gint64>(length)));
    if (n > 0)
        std::memcpy(buffer, self(stream)->bytes->data() + stream->position, n);
    stream->position += static_cast<gint64>(n);
    return static_cast<ssize_t>(n);
}

ssize_t noWrite(GMimeStream*, const char*, size_t) {
    return -1;
}

int nothingToDo(GMimeStream*) {
    return 0;
}

gboolean atEnd(GMimeStream* stream) {
    return stream->position >= endOf(stream);
}

int reset(GMimeStream* stream) {
    stream->position = stream->bound_start;
    return 0;
}

gint64 seek(GMimeStream* stream, gint64 offset, GMimeSeekWhence whence) {
    const gint64 base = whence == GMIME_STREAM_SEEK_SET   ? stream->bound_start
                        : whence == GMIME_STREAM_SEEK_CUR ? stream->position
                                                          : endOf(stream);
    const gint64 target = base + offset;
    // The end itself is a valid target; a refused seek leaves the position as it was.
    if (target < stream->bound_start || target > endOf(stream))
        return -1;
    stream->position = target;
    return target;
}

gint64 tell(GMimeStream* stream) {
    return stream->position;
}

gint64 length(GMimeStream* stream) {
    return endOf(stream) - stream->bound_start;
}

// Start and end count from the first of the bytes, not from this stream's own start.
GMimeStream* substream(GMimeStream* stream, gint64 start, gint64 end) {
    return newStream(*self(stream)->bytes, start, end);
}

void finalize(GObject* object) {
    delete self(GMIME_STREAM(object))->bytes;
    // The parent's finalize comes last, as the instance's own field must be released before the
    // base class tears down.
    G_OBJECT_CLASS(velmarq_bytes_stream_parent_class)->finalize(object);
}

}  // namespace

static void velmarq_bytes_stream_class_init(VelmarqBytesStreamClass* klass) {
    GMimeStreamClass* stream = GMIME_STREAM_CLASS(klass);
    stream->read = readBytes;
    stream->write = noWrite;
    stream->flush = nothingToDo;
    stream->close = nothingToDo;
    stream->eos = atEnd;
    stream->reset = reset;
    stream->seek = seek;
    stream->tell = tell;
    stream->length = length;
    stream->substream = substream;
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void velmarq_bytes_stream_init(VelmarqBytesStream* stream) {
    stream->bytes = new SharedBytes();
}

namespace velmarq::store::eml {

GRef<GMimeStream> newBytesStream(SharedBytes bytes) {
    ensureGMime();
    const auto size = static_cast<gint64>(bytes.size());
    return GRef<GMimeStream>(newStream(bytes, 0, size));
}

}  // namespace velmarq::store::eml

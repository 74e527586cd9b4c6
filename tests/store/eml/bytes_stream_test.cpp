// The stream GMime reads an attachment's shared bytes through: reads in pieces, seeks, and the
// substreams GMime makes when it parses or encodes a part, all bounded by the bytes.
#include "store/eml/bytes_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace velmarq::store::eml {
namespace {

std::string readAll(GMimeStream* stream, std::size_t piece) {
    std::string out;
    std::string buffer(piece, '\0');
    while (!g_mime_stream_eos(stream)) {
        const ssize_t n = g_mime_stream_read(stream, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        out.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return out;
}

TEST(BytesStream, ReadsSeeksAndBoundsItsSubstreams) {
    const std::string text = "0123456789abcdefghij";
    const GRef<GMimeStream> stream = newBytesStream(Bytes(text.begin(), text.end()));
    EXPECT_EQ(g_mime_stream_length(stream.get()), 20);
    for (const std::size_t piece : {1, 3, 7, 64})
        EXPECT_EQ((g_mime_stream_reset(stream.get()), readAll(stream.get(), piece)), text);

    EXPECT_EQ(g_mime_stream_seek(stream.get(), 5, GMIME_STREAM_SEEK_SET), 5);
    EXPECT_EQ(g_mime_stream_seek(stream.get(), -2, GMIME_STREAM_SEEK_END), 18);
    EXPECT_EQ(readAll(stream.get(), 8), "ij");
    EXPECT_EQ(g_mime_stream_seek(stream.get(), 1, GMIME_STREAM_SEEK_END), -1);
    EXPECT_EQ(g_mime_stream_seek(stream.get(), -21, GMIME_STREAM_SEEK_END), -1);
    char byte = 0;
    EXPECT_EQ(g_mime_stream_write(stream.get(), &byte, 1), -1);

    const GRef<GMimeStream> part(g_mime_stream_substream(stream.get(), 4, 12));
    EXPECT_EQ(g_mime_stream_length(part.get()), 8);
    EXPECT_EQ(readAll(part.get(), 3), "456789ab");
    EXPECT_EQ(g_mime_stream_seek(part.get(), 0, GMIME_STREAM_SEEK_SET), 4);
    EXPECT_EQ(g_mime_stream_seek(part.get(), 9, GMIME_STREAM_SEEK_SET), -1);
    // A bound past the bytes reads only what there is.
    const GRef<GMimeStream> beyond(g_mime_stream_substream(stream.get(), 15, 40));
    EXPECT_EQ(readAll(beyond.get(), 64), "fghij");

    const GRef<GMimeStream> empty = newBytesStream(SharedBytes());
    EXPECT_TRUE(g_mime_stream_eos(empty.get()));
    EXPECT_EQ(readAll(empty.get(), 4), "");
}

}  // namespace
}  // namespace velmarq::store::eml

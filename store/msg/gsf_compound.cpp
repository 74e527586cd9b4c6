/*
 * Builds a compound file by handing libgsf a custom output that forwards its writes to an
 * OutputSink, and reads compound files held in memory to check or copy them. The constructor
 * registers that output type, creates the output and wraps the root storage; callers add children
 * through CompoundStorage handles, and finish() closes the root before the output. Exceptions must
 * not cross the C library, so the sink's first one is parked in the caller's exception_ptr while
 * libgsf sees a plain error, which the methods here turn into a StoreError. Each handle holds its
 * own GObject reference.
 */
#include "store/msg/gsf_compound.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <vector>

#include "store/model/store_error.h"

namespace velmarq::store::msg {

namespace {

// A GsfOutput over an OutputSink: libgsf writes at its current offset and seeks back for the
// header, which writeAt takes as it is. Nothing may be thrown through libgsf, so a failure of the
// sink is kept and reported to libgsf as an error.
struct SinkOutput {
    // Must stay the first member: libgsf passes a GsfOutput pointer, and sinkWrite casts it back
    // to SinkOutput.
    GsfOutput base;
    OutputSink* sink;
    // Borrowed, like the sink; both must outlive the output, because destroying an unfinished file
    // still closes its storages and can write.
    std::exception_ptr* failure;
};

gboolean sinkWrite(GsfOutput* output, size_t size, const guint8* data) {
    auto* self = reinterpret_cast<SinkOutput*>(output);
    try {
        self->sink->writeAt(static_cast<std::uint64_t>(output->cur_offset), {data, size});
        return TRUE;
    } catch (...) {
        // The first failure is the cause; closing after it can bring further failed writes, which
        // must not replace it.
        if (!*self->failure)
            *self->failure = std::current_exception();
        return gsf_output_set_error(output, 0, "the output failed");
    }
}

gboolean sinkSeek(GsfOutput*, gsf_off_t, GSeekType) {
    return TRUE;  // every write says where it goes
}

gboolean sinkClose(GsfOutput*) {
    return TRUE;  // the caller commits the sink when the whole file is written
}

void sinkClassInit(gpointer klass, gpointer) {
    auto* output = static_cast<GsfOutputClass*>(klass);
    output->Write = sinkWrite;
    output->Seek = sinkSeek;
    output->Close = sinkClose;
}

GType sinkOutputType = 0;

// Later callers wait in call_once until the type is registered, so sinkOutputType is set for
// whoever returns from here. GObject accepts a type name only once per process.
void initGsf() {
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        sinkOutputType = g_type_register_static_simple(
            GSF_OUTPUT_TYPE, "VelmarqSinkOutput", sizeof(GsfOutputClass), sinkClassInit,
            sizeof(SinkOutput), nullptr, static_cast<GTypeFlags>(0));
    });
}

[[noreturn]] void fail(const std::string& what, GsfOutput* output) {
    std::string reason = what;
    if (output != nullptr) {
        if (const GError* error = gsf_output_error(output); error && error->message) {
            reason += ": ";
            reason += error->message;
        }
    }
    throw StoreError(StoreErrorCode::OutputFile, reason);
}

GsfOutfile* asOutfile(void* p) {
    return static_cast<GsfOutfile*>(p);
}

// Storages nest no deeper in any real object; a deeper tree is damage.
constexpr int kMostStorageDepth = 32;

// The compound file in the bytes, which it borrows; null when they are not one.
GsfInfile* openCompound(std::span<const std::uint8_t> bytes) {
    initGsf();
    // FALSE leaves the memory with the caller, so the bytes must outlive the returned file, whose
    // reference the caller has to release.
    GsfInput* input =
        gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE);
    if (input == nullptr)
        return nullptr;
    GsfInfile* file = gsf_infile_msole_new(input, nullptr);
    g_object_unref(input);  // the compound file holds its own reference
    return file;
}

bool copyClassId(GsfInfile* from, GsfOutfile* to) {
    guint8 classId[16] = {};
    if (!gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(from), classId))
        return true;
    return gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(to), classId);
}

// True when every storage and every byte of every stream below `from` can be read: a copy of
// a damaged storage then fails before anything is written.
bool readsWhole(GsfInfile* from, int depth) {
    // The root's children are read at depth 0, so storages nested 32 deep pass and a 33rd level is
    // refused, which also bounds the recursion.
    if (depth > kMostStorageDepth)
        return false;
    const int count = gsf_infile_num_children(from);
    for (int i = 0; i < count; ++i) {
        GsfInput* child = gsf_infile_child_by_index(from, i);
        if (child == nullptr)
            return false;
        bool whole = true;
        // A stream of a compound file can be a GsfInfile too, so the type alone does not decide: a
        // stream reports a negative child count, while an empty storage reports 0.
        if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
            whole = readsWhole(GSF_INFILE(child), depth + 1);
        } else {
            constexpr gsf_off_t kChunk = 1 << 16;
            // Pieces of 64 KB keep the buffer small: 150000 bytes are read as 65536, 65536 and
            // 18928. With a null buffer libgsf lends its own, and only the success of the read
            // matters here.
            for (gsf_off_t left = gsf_input_size(child); whole && left > 0;) {
                const gsf_off_t n = std::min(left, kChunk);
                whole = gsf_input_read(child, static_cast<size_t>(n), nullptr) != nullptr;
                left -= n;
            }
        }
        g_object_unref(child);
        if (!whole)
            return false;
    }
    return true;
}

// Every child of `from` into `to`, storages with their own children; false when one could not be
// read or written.
bool copyChildren(GsfInfile* from, GsfOutfile* to, int depth) {
    if (depth > kMostStorageDepth)
        return false;
    const int count = gsf_infile_num_children(from);
    for (int i = 0; i < count; ++i) {
        const char* name = gsf_infile_name_by_index(from, i);
        GsfInput* child = gsf_infile_child_by_index(from, i);
        if (name == nullptr || child == nullptr) {
            if (child != nullptr)
                g_object_unref(child);
            return false;
        }
        const bool storage =
            GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
        GsfOutput* out = gsf_outfile_new_child(to, name, storage);
        bool copied = out != nullptr;
        if (copied && storage)
            copied = copyClassId(GSF_INFILE(child), GSF_OUTFILE(out)) &&
                     copyChildren(GSF_INFILE(child), GSF_OUTFILE(out), depth + 1);
        else if (copied)
            copied = gsf_input_copy(child, out);
        if (out != nullptr) {
            // The close stands first in the expression so that it runs even after a failed copy.
            // It also has to come before the next child is made.
            copied = gsf_output_close(out) && copied;
            g_object_unref(out);
        }
        g_object_unref(child);
        if (!copied)
            return false;
    }
    return true;
}

}  // namespace

struct CompoundFile::Impl {
    GsfOutput* output = nullptr;
    ~Impl() {
        if (output != nullptr)
            g_object_unref(output);
    }
};

CompoundFile::CompoundFile(OutputSink& sink, std::exception_ptr& sinkFailure)
    : impl_(std::make_unique<Impl>()) {
    initGsf();
    auto* output = static_cast<SinkOutput*>(g_object_new(sinkOutputType, nullptr));
    if (output == nullptr)
        fail("cannot make the output", nullptr);
    output->sink = &sink;
    output->failure = &sinkFailure;
    // From here impl_ owns the reference, so the throw below still releases the output.
    impl_->output = GSF_OUTPUT(output);
    GsfOutfile* outfile = gsf_outfile_msole_new(impl_->output);
    if (outfile == nullptr)
        fail("cannot start a compound file", impl_->output);
    root_ = std::make_unique<CompoundStorage>(outfile);
    g_object_unref(outfile);  // the storage holds its own reference
}

// Members are destroyed in reverse order, so root_ closes its storage while the output in impl_
// still exists.
CompoundFile::~CompoundFile() = default;

void CompoundFile::finish() {
    root_->close();
    // Closing the root may already have closed the output, so it is closed here only when still
    // open.
    if (!gsf_output_is_closed(impl_->output) && !gsf_output_close(impl_->output))
        fail("cannot finish the compound file", impl_->output);
}

CompoundStorage::CompoundStorage(void* outfile) : outfile_(outfile) {
    g_object_ref(asOutfile(outfile_));
}

CompoundStorage::~CompoundStorage() {
    // Closing writes the storage's directory entries; after a failure the file is dropped anyway.
    if (!closed_)
        gsf_output_close(GSF_OUTPUT(asOutfile(outfile_)));
    g_object_unref(asOutfile(outfile_));
}

void CompoundStorage::setClassId(const Guid& classId) {
    const auto bytes = classId.bytes();
    if (!gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(asOutfile(outfile_)), bytes.data()))
        fail("cannot set the class id", GSF_OUTPUT(asOutfile(outfile_)));
}

void CompoundStorage::writeStream(const std::string& name, std::span<const std::uint8_t> bytes) {
    GsfOutput* child = gsf_outfile_new_child(asOutfile(outfile_), name.c_str(), FALSE);
    if (child == nullptr)
        fail("cannot add the stream " + name, GSF_OUTPUT(asOutfile(outfile_)));
    const bool written = bytes.empty() || gsf_output_write(child, bytes.size(), bytes.data());
    // The child is closed even when the write failed, and a failed close counts as a failed write,
    // since buffered data may only go out then.
    const bool closed = gsf_output_close(child);
    if (!written || !closed) {
        const std::string what = "cannot write the stream " + name;
        g_object_unref(child);
        fail(what, nullptr);
    }
    g_object_unref(child);
}

void CompoundStorage::writeStreamFromFile(const std::string& name,
                                          const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw StoreError(StoreErrorCode::Io, "cannot open " + file.string());
    GsfOutput* child = gsf_outfile_new_child(asOutfile(outfile_), name.c_str(), FALSE);
    if (child == nullptr)
        fail("cannot add the stream " + name, GSF_OUTPUT(asOutfile(outfile_)));
    std::vector<char> chunk(std::size_t{1} << 16);
    bool written = true;
    // A file of 70000 bytes gives 65536 and then 4464; the short read ends the loop, but its bytes
    // are still written. A file of exactly 65536 needs a second read, which gets 0 bytes and
    // writes nothing.
    while (written && in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        written =
            got == 0 || gsf_output_write(child, got, reinterpret_cast<const guint8*>(chunk.data()));
    }
    // Reaching the end sets the eof and fail bits but not bad, so only a real read error counts.
    // It is thrown after the child has been closed and released.
    const bool readWhole = !in.bad();
    const bool closed = gsf_output_close(child);
    g_object_unref(child);
    if (!written || !closed)
        fail("cannot write the stream " + name, nullptr);
    if (!readWhole)
        throw StoreError(StoreErrorCode::Io, "cannot read " + file.string());
}

std::unique_ptr<CompoundStorage> CompoundStorage::addStorage(const std::string& name) {
    GsfOutput* child = gsf_outfile_new_child(asOutfile(outfile_), name.c_str(), TRUE);
    if (child == nullptr)
        fail("cannot add the storage " + name, GSF_OUTPUT(asOutfile(outfile_)));
    auto storage = std::make_unique<CompoundStorage>(GSF_OUTFILE(child));
    g_object_unref(child);
    return storage;
}

bool CompoundStorage::addCopyOf(const std::string& name, std::span<const std::uint8_t> file) {
    GsfInfile* source = openCompound(file);
    if (source == nullptr)
        return false;
    // Made only once the source has opened, so a false result leaves this storage unchanged. A
    // failure further on throws instead, and by then the child exists.
    const std::unique_ptr<CompoundStorage> storage = addStorage(name);
    GsfOutfile* target = asOutfile(storage->outfile_);
    const bool copied = copyClassId(source, target) && copyChildren(source, target, 0);
    g_object_unref(source);
    if (!copied)
        fail("cannot copy the object storage " + name, GSF_OUTPUT(target));
    storage->close();
    return true;
}

bool isCompoundFile(std::span<const std::uint8_t> bytes) {
    GsfInfile* file = openCompound(bytes);
    if (file == nullptr)
        return false;
    const bool whole = readsWhole(file, 0);
    g_object_unref(file);
    return whole;
}

void CompoundStorage::close() {
    if (closed_)
        return;
    // Set before the close, so that when it fails and throws, the destructor does not close a
    // second time.
    closed_ = true;
    if (!gsf_output_close(GSF_OUTPUT(asOutfile(outfile_))))
        fail("cannot close a storage", GSF_OUTPUT(asOutfile(outfile_)));
}

}  // namespace velmarq::store::msg

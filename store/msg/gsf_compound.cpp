#include "store/msg/gsf_compound.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <mutex>

#include "store/model/store_error.h"

namespace velmarq::store::msg {

namespace {

void initGsf() {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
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

}  // namespace

struct CompoundFile::Impl {
    GsfOutput* memory = nullptr;
    ~Impl() {
        if (memory != nullptr)
            g_object_unref(memory);
    }
};

CompoundFile::CompoundFile() : impl_(std::make_unique<Impl>()) {
    initGsf();
    impl_->memory = gsf_output_memory_new();
    if (impl_->memory == nullptr)
        fail("cannot make an in-memory output", nullptr);
    GsfOutfile* outfile = gsf_outfile_msole_new(impl_->memory);
    if (outfile == nullptr)
        fail("cannot start a compound file", impl_->memory);
    root_ = std::make_unique<CompoundStorage>(outfile);
    g_object_unref(outfile);  // the storage holds its own reference
}

CompoundFile::~CompoundFile() = default;

std::span<const std::uint8_t> CompoundFile::finish() {
    root_->close();
    if (!gsf_output_is_closed(impl_->memory) && !gsf_output_close(impl_->memory))
        fail("cannot finish the compound file", impl_->memory);
    const auto size = static_cast<std::size_t>(gsf_output_size(impl_->memory));
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(impl_->memory));
    if (bytes == nullptr && size != 0)
        fail("the compound file has no bytes", impl_->memory);
    return {bytes, size};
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
    const bool closed = gsf_output_close(child);
    if (!written || !closed) {
        const std::string what = "cannot write the stream " + name;
        g_object_unref(child);
        fail(what, nullptr);
    }
    g_object_unref(child);
}

std::unique_ptr<CompoundStorage> CompoundStorage::addStorage(const std::string& name) {
    GsfOutput* child = gsf_outfile_new_child(asOutfile(outfile_), name.c_str(), TRUE);
    if (child == nullptr)
        fail("cannot add the storage " + name, GSF_OUTPUT(asOutfile(outfile_)));
    auto storage = std::make_unique<CompoundStorage>(GSF_OUTFILE(child));
    g_object_unref(child);
    return storage;
}

void CompoundStorage::close() {
    if (closed_)
        return;
    closed_ = true;
    if (!gsf_output_close(GSF_OUTPUT(asOutfile(outfile_))))
        fail("cannot close a storage", GSF_OUTPUT(asOutfile(outfile_)));
}

}  // namespace velmarq::store::msg

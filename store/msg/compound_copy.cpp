#include "store/msg/compound_copy.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "store/model/store_error.h"

namespace velmarq::store::msg {

namespace {

// Storages nest no deeper in any real object; a deeper tree is damage.
constexpr int kMostStorageDepth = 32;
constexpr gsf_off_t kReadChunk = gsf_off_t{1} << 16;

// The compound file in the bytes, which it borrows; null when they are not one.
GsfInfile* openCompound(std::span<const std::uint8_t> bytes) {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
    GsfInput* input =
        gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE);
    if (input == nullptr)
        return nullptr;
    GsfInfile* file = gsf_infile_msole_new(input, nullptr);
    g_object_unref(input);  // the compound file holds its own reference
    return file;
}

bool isStorage(GsfInput* child) {
    return GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
}

// The whole of a stream; false when a part of it cannot be read.
bool readStream(GsfInput* stream, std::vector<std::uint8_t>* into) {
    const gsf_off_t size = gsf_input_size(stream);
    if (size < 0)
        return false;
    if (into != nullptr)
        into->resize(static_cast<std::size_t>(size));
    for (gsf_off_t done = 0; done < size;) {
        const gsf_off_t n = std::min(size - done, kReadChunk);
        guint8* target = into != nullptr ? into->data() + done : nullptr;
        if (gsf_input_read(stream, static_cast<size_t>(n), target) == nullptr)
            return false;
        done += n;
    }
    return true;
}

// Visits every child of `from`, storages before their own children; stops at the first that
// cannot be read or that `visit` refuses.
template <typename Visit>
bool eachChild(GsfInfile* from, int depth, Visit&& visit) {
    if (depth > kMostStorageDepth)
        return false;
    const int count = gsf_infile_num_children(from);
    for (int i = 0; i < count; ++i) {
        const char* name = gsf_infile_name_by_index(from, i);
        GsfInput* child = gsf_infile_child_by_index(from, i);
        const bool ok = name != nullptr && child != nullptr && visit(name, child, depth);
        if (child != nullptr)
            g_object_unref(child);
        if (!ok)
            return false;
    }
    return true;
}

// Every part readable, and every name one the copy can carry: a name that cannot be written, or
// two that fold alike in one storage (damage), keep the object as the attachment's bytes instead.
bool copiesWhole(GsfInfile* from, int depth) {
    std::set<std::u16string> names;
    return eachChild(from, depth, [&](const char* name, GsfInput* child, int level) {
        const std::optional<std::u16string> key = CompoundNameKey(name);
        if (!key || !names.insert(*key).second)
            return false;
        return isStorage(child) ? copiesWhole(GSF_INFILE(child), level + 1)
                                : readStream(child, nullptr);
    });
}

void copyClassId(GsfInfile* from, CompoundStorage& to) {
    guint8 classId[16] = {};
    if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(from), classId))
        to.setClassId(std::span<const std::uint8_t, 16>(classId, 16));
}

bool copyChildren(GsfInfile* from, CompoundStorage& to, int depth) {
    return eachChild(from, depth, [&](const char* name, GsfInput* child, int level) {
        if (isStorage(child)) {
            const std::unique_ptr<CompoundStorage> storage = to.addStorage(name);
            copyClassId(GSF_INFILE(child), *storage);
            return copyChildren(GSF_INFILE(child), *storage, level + 1);
        }
        std::vector<std::uint8_t> bytes;
        if (!readStream(child, &bytes))
            return false;
        to.writeStream(name, bytes);
        return true;
    });
}

}  // namespace

bool isCopyableCompoundFile(std::span<const std::uint8_t> bytes) {
    GsfInfile* file = openCompound(bytes);
    if (file == nullptr)
        return false;
    const bool whole = copiesWhole(file, 0);
    g_object_unref(file);
    return whole;
}

bool copyCompoundFile(CompoundStorage& parent, const std::string& name,
                      std::span<const std::uint8_t> file) {
    GsfInfile* source = openCompound(file);
    if (source == nullptr)
        return false;
    bool copied = false;
    try {
        const std::unique_ptr<CompoundStorage> storage = parent.addStorage(name);
        copyClassId(source, *storage);
        copied = copyChildren(source, *storage, 0);
    } catch (...) {
        g_object_unref(source);
        throw;
    }
    g_object_unref(source);
    if (!copied)
        throw StoreError(StoreErrorCode::Io, "cannot copy the object storage " + name);
    return true;
}

}  // namespace velmarq::store::msg

// A compound file of 512-byte sectors written into an OutputSink. Streams of 4 KB and more are
// written as they come, one after another, so that a large attachment is never held twice;
// smaller ones gather in the mini stream. finish() writes the mini stream, the tables, the
// directory and the header. A CompoundFile belongs to one thread and takes no lock: writers of
// several files run side by side.
//
// Names or sizes the format cannot hold are StoreError (InvalidArgument): the file is not made, and
// the save goes on with the next. A failure of the sink is thrown as the sink threw it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "store/model/guid.h"
#include "store/pst/output_sink.h"

namespace velmarq::store::msg {

class CompoundStorage;
struct CompoundLayout;

// The name as a storage compares it with its other children's (case folded), or nothing when the
// format cannot hold it: it must have 1 to 31 UTF-16 units and none of / \ : !
std::optional<std::u16string> CompoundNameKey(const std::string& name);

class CompoundFile {
  public:
    explicit CompoundFile(OutputSink& sink);
    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    CompoundStorage& root() { return *root_; }
    // Completes the file in the sink (which is not committed here). Nothing may be added after.
    void finish();

  private:
    std::unique_ptr<CompoundLayout> layout_;
    std::unique_ptr<CompoundStorage> root_;
};

// A storage of the file: a handle, valid while its CompoundFile lives.
class CompoundStorage {
  public:
    CompoundStorage(CompoundLayout& layout, std::uint32_t entry) : layout_(layout), entry_(entry) {}
    CompoundStorage(const CompoundStorage&) = delete;
    CompoundStorage& operator=(const CompoundStorage&) = delete;

    void setClassId(const Guid& classId);
    void setClassId(std::span<const std::uint8_t, 16> classId);
    void writeStream(const std::string& name, std::span<const std::uint8_t> bytes);
    // A stream of the whole of a file, copied in pieces. Throws StoreError (Io) when the file
    // cannot be read.
    void writeStreamFromFile(const std::string& name, const std::filesystem::path& file);
    std::unique_ptr<CompoundStorage> addStorage(const std::string& name);

  private:
    CompoundLayout& layout_;
    std::uint32_t entry_;
};

}  // namespace velmarq::store::msg

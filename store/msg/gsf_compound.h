// A compound file written through libgsf into an OutputSink: storages and streams made one after
// another, the file's header and directory written by finish(). libgsf is set up once per
// process; a CompoundFile belongs to one thread. Failures are StoreError (OutputFile); a failure
// of the sink itself is kept in sinkFailure, for the caller to report as it is.
#pragma once

#include <exception>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "store/model/guid.h"
#include "store/model/prop_value.h"
#include "store/pst/output_sink.h"

namespace velmarq::store::msg {

class CompoundStorage;

// True when the bytes read as a compound file.
bool isCompoundFile(std::span<const std::uint8_t> bytes);

class CompoundFile {
  public:
    CompoundFile(OutputSink& sink, std::exception_ptr& sinkFailure);
    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    CompoundStorage& root() { return *root_; }
    // Closes every storage and completes the file in the sink (which is not committed here).
    void finish();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<CompoundStorage> root_;
};

class CompoundStorage {
  public:
    explicit CompoundStorage(void* outfile);  // takes a reference to a GsfOutfile
    ~CompoundStorage();
    CompoundStorage(const CompoundStorage&) = delete;
    CompoundStorage& operator=(const CompoundStorage&) = delete;

    void setClassId(const Guid& classId);
    void writeStream(const std::string& name, std::span<const std::uint8_t> bytes);
    // A stream of the whole of a file, copied in pieces. Throws StoreError (Io) when the file
    // cannot be read.
    void writeStreamFromFile(const std::string& name, const std::filesystem::path& file);
    // The child storage; close it before making the next child.
    std::unique_ptr<CompoundStorage> addStorage(const std::string& name);
    // A child storage holding the whole tree of the compound file `file` (its class id, storages
    // and streams); false, with nothing added, when the bytes are not a compound file.
    bool addCopyOf(const std::string& name, std::span<const std::uint8_t> file);
    void close();

  private:
    void* outfile_;
    bool closed_ = false;
};

}  // namespace velmarq::store::msg

// A compound file built in memory through libgsf: storages and streams made one after another,
// then the finished file's bytes. libgsf is set up once per process; a CompoundFile belongs to
// one thread. Failures are StoreError (OutputFile).
#pragma once

#include <memory>
#include <span>
#include <string>

#include "store/model/guid.h"
#include "store/model/prop_value.h"

namespace velmarq::store::msg {

class CompoundStorage;

class CompoundFile {
  public:
    CompoundFile();
    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    CompoundStorage& root() { return *root_; }
    // Closes every storage and gives the file's bytes, valid while this object lives.
    std::span<const std::uint8_t> finish();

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
    // The child storage; close it before making the next child.
    std::unique_ptr<CompoundStorage> addStorage(const std::string& name);
    void close();

  private:
    void* outfile_;
    bool closed_ = false;
};

}  // namespace velmarq::store::msg

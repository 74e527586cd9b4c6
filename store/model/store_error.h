// A failed operation of the object model. The writers guard each step and catch this; nothing
// else is thrown on purpose by the store layer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace velmarq::store {

enum class StoreErrorCode : std::uint8_t {
    InvalidArgument,  // a value the operation cannot take (an empty name, a date out of range)
    TypeMismatch,     // a value whose kind does not fit the property's type
    UnknownProperty,  // a property or field the item's class does not have
    NotFound,         // an entry id, named-property id or file that does not exist
    NotSaved,         // an entry id asked of an item that was never saved
    NameMapFull,      // no named-property id left
    Io,               // memory ran out, or a file to read (an attachment's source) failed
    OutputFile,       // the output file cannot be created, written, flushed or renamed
    OutputSizeLimit,  // the output would cross its format's size limit (an ANSI store's 2 GB)
    InvalidState,     // an operation after the session was finalized, or before a store exists
    Injected,         // a failure planted by the recording fake
};

const char* storeErrorCodeName(StoreErrorCode code);

// The output file itself failed: the store it belongs to takes nothing more and leaves no file,
// so the job that writes it ends rather than counting one item as not written.
bool isOutputFailure(StoreErrorCode code);

class StoreError : public std::runtime_error {
  public:
    // errorNumber: the system's errno when a call on a file failed, else 0. file: the file being
    // written, under its final name, when one failed.
    StoreError(StoreErrorCode code, const std::string& message, int errorNumber = 0,
               std::filesystem::path file = {});
    StoreErrorCode code() const { return code_; }
    int errorNumber() const { return errorNumber_; }
    const std::filesystem::path& file() const { return file_; }
    // What the user is told of the cause: the system's words for the error number, else the
    // innermost words of the message, without the code's names or its temporary files.
    std::string cause() const;
    // The file under its final name, when known, and the cause.
    std::string userText() const;
    // The same failure, of `path` when it names no file yet.
    StoreError ofFile(const std::filesystem::path& path) const;

  private:
    StoreErrorCode code_;
    int errorNumber_;
    std::string message_;
    std::filesystem::path file_;
};

}  // namespace velmarq::store

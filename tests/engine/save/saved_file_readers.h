// What independent readers make of mail saved as files, many files to one run of each: olefile's
// listing of an MSG (dump_msg.py), Python's email package's facts of a MIME file (read_eml.py),
// and msgconvert's conversion of an MSG into a MIME file.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmarq::engine::test {

struct MsgListing {
    std::string rootClassId;                     // as olefile prints it, without braces
    std::map<std::string, std::string> streams;  // stream path -> SHA-256 of its bytes
    std::map<std::string, std::string> texts;    // Unicode string stream path -> its text
    std::string error;                           // why the file could not be listed
};

struct EmlFact {
    std::string path;  // "m", "m.2", "m.3.m", ...
    std::string key;
    std::string value;
};

// A leaf part's "bytes" fact is followed by a "sha256" fact of the same bytes.
struct EmlFacts {
    std::vector<EmlFact> facts;
    std::string error;
    // The values of that key at that path, in order.
    std::vector<std::string> values(std::string_view path, std::string_view key) const;
};

// One result per file, in the order given; `work` is a folder for the runs' own files.
std::vector<MsgListing> ListMsgFiles(const std::vector<std::filesystem::path>& files,
                                     const std::filesystem::path& work);
std::vector<EmlFacts> ReadEmlFiles(const std::vector<std::filesystem::path>& files,
                                   const std::filesystem::path& work);

// What whole_characters.py finds wrong in each MIME file, in the order given: every encoded word
// or parameter section that does not decode on its own, and every defect of a header (or why the
// script failed); empty when there is nothing.
std::vector<std::vector<std::string>> WordsNotWholeIn(
    const std::vector<std::filesystem::path>& files, const std::filesystem::path& work);

// msgconvert run on a copy of each MSG in a folder of `work`: the MIME file it made, or none
// when it failed on that file (failures holds its words).
struct MsgconvertRun {
    std::vector<std::optional<std::filesystem::path>> converted;
    std::vector<std::string> failures;
};
MsgconvertRun ConvertWithMsgconvert(const std::vector<std::filesystem::path>& files,
                                    const std::filesystem::path& work);

// The text of a JSON string literal (read_eml.py prints texts so); nothing when it is not one.
std::optional<std::string> JsonStringText(std::string_view literal);

}  // namespace velmarq::engine::test

# Writes a C++ file defining one function that returns a file's bytes:
#   cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DFUNCTION=<name> -DHEADER=<header> -P embed_file.cmake
# Pure CMake, so that the build needs no other tool.
file(READ "${INPUT}" hex HEX)
# Sixteen bytes a line.
string(LENGTH "${hex}" length)
set(bytes "")
foreach(start RANGE 0 ${length} 32)
  string(SUBSTRING "${hex}" ${start} 32 line)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " line "${line}")
  string(APPEND bytes "${line}\n    ")
endforeach()
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${name} by embed_file.cmake.
#include \"${HEADER}\"

namespace velmarq::res {
namespace {
constexpr std::uint8_t kBytes[] = {
    ${bytes}
};
}  // namespace

std::span<const std::uint8_t> ${FUNCTION}() { return kBytes; }

}  // namespace velmarq::res
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")

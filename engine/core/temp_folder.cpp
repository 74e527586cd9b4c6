#include "engine/core/temp_folder.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/private_folder.h"

namespace velmarq::engine {
namespace {

std::optional<std::filesystem::path> absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return std::nullopt;
    return std::filesystem::path(value);
}

}  // namespace

std::filesystem::path DefaultTempRoot() {
    if (auto runtime = absoluteFromEnvironment("XDG_RUNTIME_DIR"))
        return *runtime;
    if (auto tmp = absoluteFromEnvironment("TMPDIR"))
        return *tmp;
    return "/tmp";
}

TempFolderResult CreateTempFolder(const std::filesystem::path& root) {
    const std::filesystem::path user = root / ("velmarq-" + std::to_string(::geteuid()));
    if (std::string error = platform::MakePrivateFolder(user); !error.empty())
        return {std::nullopt, std::move(error)};
    std::filesystem::path folder = user / kTempFolderName;
    if (std::string error = platform::MakePrivateFolder(folder); !error.empty())
        return {std::nullopt, std::move(error)};
    return {std::move(folder), {}};
}

TempFolderResult CreateTempFolder() {
    return CreateTempFolder(DefaultTempRoot());
}

}  // namespace velmarq::engine

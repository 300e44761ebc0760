#include "Paths.h"

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "Errors.h"

namespace splintra {

std::string canonicalPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

void makeFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) throw Error(Error::Kind::Io, path, error.value());
}

std::string fileNameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

}  // namespace splintra

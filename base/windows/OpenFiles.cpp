#include "OpenFiles.h"

namespace splintra {

// Handles have no limit of their own worth the name here.
std::size_t openFilesAllowed() {
    return kMostOpenFiles;
}

}  // namespace splintra

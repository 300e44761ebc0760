// The blocks' memory on Windows: ordinary memory (large pages there need a privilege that a
// desktop user does not hold).

#include "BlockMemory.h"

#include <cstdlib>
#include <new>

namespace splintra {

BlockMemory::BlockMemory(std::size_t size) {
    data_ = static_cast<char*>(std::malloc(size > 0 ? size : 1));
    if (data_ == nullptr) throw std::bad_alloc();
}

BlockMemory::~BlockMemory() {
    std::free(data_);
}

}  // namespace splintra

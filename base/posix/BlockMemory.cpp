// The blocks' memory on POSIX: aligned to a large page and marked for large pages where the
// system has them (Linux's transparent huge pages), else ordinary memory.

#include "BlockMemory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace splintra {

namespace {

// x86-64's large page; elsewhere the alignment is merely generous.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

#if defined(MADV_HUGEPAGE)
void preferLargePages(void* region, std::size_t size) {
    ::madvise(region, size, MADV_HUGEPAGE);
}
#else
void preferLargePages(void*, std::size_t) {}
#endif

}  // namespace

BlockMemory::BlockMemory(std::size_t size) {
    // Below a quarter of a large page the rest of the page would be mostly waste.
    if (size >= kLargePage / 4) {
        const std::size_t rounded = (size + kLargePage - 1) / kLargePage * kLargePage;
        data_ = static_cast<char*>(std::aligned_alloc(kLargePage, rounded));
        if (data_ != nullptr) preferLargePages(data_, rounded);
    }
    if (data_ == nullptr) data_ = static_cast<char*>(std::malloc(size > 0 ? size : 1));
    if (data_ == nullptr) throw std::bad_alloc();
}

BlockMemory::~BlockMemory() {
    std::free(data_);
}

}  // namespace splintra

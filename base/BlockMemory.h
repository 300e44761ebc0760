#pragma once

#include <cstddef>

namespace splintra {

/// One region of memory for the source's blocks, which every byte of the log passes through
/// twice (read into it, written out of it). Where the system offers large pages, a region of a
/// few hundred KiB or more is laid out to get them: fewer address translations for those copies.
class BlockMemory {
  public:
    /// At least `size` bytes; throws std::bad_alloc when there is no memory.
    explicit BlockMemory(std::size_t size);
    ~BlockMemory();
    BlockMemory(const BlockMemory&) = delete;
    BlockMemory& operator=(const BlockMemory&) = delete;

    char* data() const { return data_; }

  private:
    char* data_ = nullptr;
};

}  // namespace splintra

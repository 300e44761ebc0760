#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "FileHandle.h"

namespace splintra {

/// A regular file open for reading, through the platform's own calls. Every failure throws
/// Error, naming the file.
class InputFile {
  public:
    /// Opens an existing regular file; anything else (a folder, a FIFO, a device) is refused at
    /// once, without blocking, as Error::Kind::OpenSource.
    void open(const std::string& path);
    void close() noexcept { handle_.reset(); }

    const std::string& path() const { return path_; }
    /// The file's size when it was opened: no byte past it is read.
    std::int64_t size() const { return size_; }
    /// Whether the file's size or modification time differs from when it was opened.
    bool changedSinceOpened();
    /// The file's permission bits (0644, 0600...).
    unsigned permissions() const { return permissions_; }
    /// Reads up to `size` bytes at `offset`, never past size(); 0 at the end. Threads may call
    /// it at once.
    std::size_t readAt(std::int64_t offset, char* buffer, std::size_t size);

  private:
    FileHandle handle_;
    std::string path_;
    std::int64_t size_ = 0;
    std::int64_t modified_ = 0;  // in the platform's own units
    unsigned permissions_ = 0;
};

}  // namespace splintra

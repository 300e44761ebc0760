#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "FileHandle.h"

namespace splintra {

/// One output file, written under a temporary name in its folder and given its final name only
/// by commit(). Until then nothing appears under that name; an output destroyed uncommitted
/// leaves nothing behind. Every failure throws Error, naming the final path, after the
/// temporary file has been removed.
class OutputFile {
  public:
    static constexpr std::size_t kBufferSize = std::size_t{64} << 10;
    /// Pieces at least this large are written without passing through the buffer.
    static constexpr std::size_t kDirectWriteSize = std::size_t{16} << 10;

    /// Starts the file that commit() will put at `path`.
    explicit OutputFile(std::string path, std::size_t bufferSize = kBufferSize);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& path() const { return path_; }

    /// Appends the bytes as they are.
    void write(std::string_view bytes);
    /// Writes out what is buffered, closes the file and gives it its final name, replacing a
    /// file there; a symbolic link there is replaced itself, never followed.
    void commit();

  private:
    void flush();
    void fail(int code);
    // Platform calls, in a file of their own per platform.
    int openTemporary();
    int writeAll(const char* data, std::size_t size);
    int closeAndName();
    void removeTemporary() noexcept;

    std::string path_;
    std::string temporaryPath_;
    FileHandle handle_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
};

}  // namespace splintra

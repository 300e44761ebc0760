#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "FileHandle.h"
#include "Outputs.h"

namespace splintra {

/// One output file, given its name only by commit(), once complete. Until then it is an unnamed
/// file in its folder where the file system allows, so that not even a killed process leaves
/// it behind, and elsewhere a hidden temporary file there. An output destroyed uncommitted
/// leaves nothing behind. Every failure throws Error, naming the final path, after the
/// unfinished file has been removed.
class OutputFile : public Output {
  public:
    static constexpr std::size_t kBufferSize = std::size_t{64} << 10;
    /// Pieces at least this large are written without passing through the buffer.
    static constexpr std::size_t kDirectWriteSize = std::size_t{16} << 10;

    /// Starts the file that commit() will put at `path`, with the permission bits
    /// `permissions` & 0666 less the umask.
    explicit OutputFile(std::string path, unsigned permissions = 0666,
                        std::size_t bufferSize = kBufferSize);
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& path() const { return path_; }

    /// Appends the bytes as they are.
    void write(std::string_view bytes) override;
    /// Writes out what is buffered, closes the file and gives it its final name. A file there
    /// is removed first (outputs can always be made again, and replacing a file in one step
    /// makes some file systems write the new one out at once); a symbolic link there is
    /// removed itself, never followed. Where the platform allows, the removed file is let go
    /// of, and its storage freed, on another thread: see settleReleases().
    void commit() override;
    /// Returns once the files that commit() removed have been let go of, so that no handle of
    /// theirs stays open. A run calls it before it ends.
    static void settleReleases();
    /// Whether the files that commit() removed wait to be let go of, as when the thread that
    /// does it falls behind; lets the tests make the wait as long as they need.
    static void holdReleases(bool hold);

    /// From now on SIGINT, SIGTERM and SIGHUP remove the hidden temporary files of unfinished
    /// outputs before the process ends with the signal's usual status.
    static void removeTemporariesOnSignals();
    /// Has those signals remove `path` as well, a file of the run's own that is no output (the
    /// series' lock), until forgetOnSignals() is given what this returns.
    static int removeOnSignals(const std::string& path);
    static void forgetOnSignals(int& registration);
    /// Whether outputs may be unnamed files until committed, where the file system allows;
    /// true unless set otherwise. Lets the tests try the hidden temporary files too.
    static void allowUnnamedFiles(bool allow);

  private:
    /// Writes out what is buffered, then `after`.
    void flush(std::string_view after = {});
    void fail(int code);
    // Platform calls, in a file of their own per platform.
    int openTemporary(unsigned permissions);
    /// Writes `first`, then `second`, in one call where the platform allows.
    int writeAll(std::string_view first, std::string_view second = {});
    int closeAndName();
    void removeTemporary() noexcept;

    std::string path_;
    std::string temporaryPath_;  // empty for an unnamed file
    int registration_ = -1;      // in the list of temporary files a signal removes
    FileHandle handle_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
};

/// Outputs that are files.
class FileOutputs : public Outputs {
  public:
    using Outputs::create;
    std::unique_ptr<Output> create(const std::string& path, unsigned permissions,
                                   std::size_t bufferBytes) override {
        return std::make_unique<OutputFile>(path, permissions, bufferBytes);
    }
};

}  // namespace splintra

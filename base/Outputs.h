#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace splintra {

/// An output being written: named only by commit(), and, destroyed uncommitted, leaving
/// nothing behind.
class Output {
  public:
    virtual ~Output() = default;
    /// Appends the bytes as they are.
    virtual void write(std::string_view bytes) = 0;
    /// Completes the output and gives it its name.
    virtual void commit() = 0;
};

/// Where a run's outputs go: files (OutputFile), or memory in a test.
class Outputs {
  public:
    virtual ~Outputs() = default;
    /// Starts the output that commit() puts at `path`, with the permission bits `permissions`;
    /// it may hold up to `bufferBytes` before it writes them out.
    virtual std::unique_ptr<Output> create(const std::string& path, unsigned permissions,
                                           std::size_t bufferBytes) = 0;
    std::unique_ptr<Output> create(const std::string& path, unsigned permissions) {
        return create(path, permissions, kBufferBytes);
    }
    static constexpr std::size_t kBufferBytes = std::size_t{64} << 10;
};

}  // namespace splintra

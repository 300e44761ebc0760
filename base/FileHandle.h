#pragma once

#include <cstdint>

namespace splintra {

/// Owns one open file of the platform (a descriptor on POSIX) and closes it when destroyed.
class FileHandle {
  public:
    using Native = std::intptr_t;
    static constexpr Native kNone = -1;

    FileHandle() = default;
    explicit FileHandle(Native native) : native_(native) {}
    ~FileHandle() { reset(); }
    FileHandle(FileHandle&& other) noexcept : native_(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    Native get() const noexcept { return native_; }
    explicit operator bool() const noexcept { return native_ != kNone; }
    Native release() noexcept {
        const Native n = native_;
        native_ = kNone;
        return n;
    }
    /// Closes the file held, if any, and holds `native` instead. Returns the error code of the
    /// close, 0 when it succeeded.
    int reset(Native native = kNone) noexcept;

  private:
    Native native_ = kNone;
};

}  // namespace splintra

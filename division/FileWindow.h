#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "InputFile.h"

namespace splintra {

/// A file read front to back through a window of contiguous bytes, the parts after the one in
/// hand read ahead on a thread of its own. A walk that goes back is served too, by reading
/// again from there.
class FileWindow {
  public:
    /// Readable bytes after every view, which 16-byte loads may read and must ignore.
    static constexpr std::size_t kSlack = 64;

    /// Reads `file` in parts of `partBytes` (fewer for a smaller file); a view may reach up to
    /// `keepBytes` (at most `partBytes`) into the part after the one it starts in. The file must
    /// stay open while the window lives.
    FileWindow(InputFile& file, std::size_t partBytes, std::size_t keepBytes);
    ~FileWindow();
    FileWindow(const FileWindow&) = delete;
    FileWindow& operator=(const FileWindow&) = delete;

    /// The bytes from `offset` on, at least `want` of them (at most keepBytes) unless the file
    /// ends first; empty at the end. Valid until the next call. Throws Error when the file
    /// cannot be read, or holds fewer bytes than when it was opened.
    std::string_view bytesAt(std::int64_t offset, std::size_t want);

  private:
    class Reader;
    std::unique_ptr<Reader> reader_;
};

}  // namespace splintra

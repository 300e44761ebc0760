#pragma once

#include <cstddef>
#include <cstdint>

namespace splintra {

/// Counts the lines of a stream given in pieces, in order: a line ends at LF, at CR LF and at a
/// CR alone. Tells the line and the column, from 1 and in bytes, of the byte after those
/// counted.
class LineCount {
  public:
    /// Counts the next `n` bytes of the stream.
    void feed(const char* p, std::size_t n);

    /// The stream offset of the byte after those counted.
    std::int64_t offset() const { return offset_; }
    /// The line of the byte after those counted, which is `next`.
    std::int64_t line(char next) const { return crEnds(next) ? line_ + 1 : line_; }
    /// Its column.
    std::int64_t column(char next) const { return crEnds(next) ? 1 : offset_ - lineStart_ + 1; }

  private:
    // The last byte counted is a CR that ends its line on its own.
    bool crEnds(char next) const { return afterCR_ && next != '\n'; }

    std::int64_t offset_ = 0;
    std::int64_t line_ = 1;
    std::int64_t lineStart_ = 0;  // where the line of the last byte counted starts
    bool afterCR_ = false;
};

}  // namespace splintra

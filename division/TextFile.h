#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace splintra {

/// Finds where the lines that hold "<eor>" (in any letter case) end, in a byte stream given in
/// pieces of any size. A line ends at CR LF, a lone CR or a lone LF; a line holding the marker more
/// than once ends once.
class RecordScanner {
  public:
    /// Called with the position in the piece right after each such line's end (0 when the line
    /// ended at the last byte of the previous piece, a CR); returns false to stop there.
    using Found = std::function<bool(std::size_t)>;

    /// Scans the next piece of the stream. Returns where it stopped: the piece's size, or the
    /// position given to `found` when that returned false; the rest is to be scanned next.
    std::size_t scan(std::string_view piece, const Found& found);
    /// At the end of the data: true when a line holding "<eor>" is still open, with no line end
    /// or with a CR whose LF could have come next; it ends with the data. Starts afresh.
    bool finish();

  private:
    enum class State { kSeekMarker, kSeekLineEnd, kAfterCR };
    State state_ = State::kSeekMarker;
    char carry_[4] = {};  // the stream's last bytes, where a marker may have begun
    std::size_t carried_ = 0;
};

/// Buffered reader over a regular file, giving the lines of an ADIF log.
///
/// A line ends at CR LF, at a lone CR or at a lone LF (so LF CR is two line ends); lines are
/// returned with their line ends, byte for byte. The byte 0x1A ends the data: nothing at or
/// after it is ever returned. Every failure throws EInOutError.
class TextReader {
  public:
    static constexpr std::size_t kDefaultBufferSize = std::size_t{128} << 10;
    static constexpr std::size_t kMinBufferSize = 8;

    explicit TextReader(std::size_t bufferSize = kDefaultBufferSize);
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    /// Opens an existing regular file; anything else (a folder, a FIFO, a device) is refused
    /// without blocking. Other readers are not disturbed.
    void open(const std::string& path);
    /// Closes the file; harmless when none is open.
    void close() noexcept;

    /// The file's size in bytes when it was opened.
    std::int64_t size() const { return size_; }
    /// The offset of the next byte to be read.
    std::int64_t offset() const { return base_ + static_cast<std::int64_t>(begin_); }
    /// Goes on reading at `offset`, which must lie before any 0x1A already seen.
    void seek(std::int64_t offset);

    /// From here on a second thread reads and scans the next blocks of the file while this one
    /// copies the current block. Call it at the start of a line; afterwards use only atEnd() and
    /// copyRecords(), whose results stay the same. It ends with close() or seek().
    void readAhead();

    /// The end test: true when no byte remains before the end of the file or a 0x1A.
    bool atEnd();

    /// Reads the next line with its line end. At the end of data it returns an empty string.
    /// A line longer than `limit` bytes is returned unfinished (without a line end) once at
    /// least `limit` bytes of it have been read; the next call goes on with the rest.
    std::string readLine(std::size_t limit = SIZE_MAX);

    /// Receives the bytes being copied, in pieces of at most the buffer's size.
    using Sink = std::function<void(std::string_view)>;

    /// Passes the source's bytes to `sink` up to and including the line end of the `n`-th line
    /// that holds "<eor>" in any letter case, or up to the end of data when `n` <= 0 or the data
    /// ends first. A line holding the marker more than once counts once. Returns the number of
    /// such lines passed.
    std::int64_t copyRecords(std::int64_t n, const Sink& sink);

  private:
    class Prefetch;

    bool fill();
    bool fillFromPrefetch();
    void stopReadAhead() noexcept;
    bool openRecordAtEnd();

    int fd_ = -1;
    std::unique_ptr<char[]> own_;  // the buffer when nothing is read ahead
    char* buf_;                    // the current buffer: own_, or a block read ahead
    std::size_t capacity_;
    std::size_t begin_ = 0;  // next unread byte in buf_
    std::size_t end_ = 0;    // end of valid bytes in buf_
    std::int64_t base_ = 0;  // file offset of buf_[0]
    RecordScanner scanner_;  // when nothing is read ahead
    std::unique_ptr<Prefetch> prefetch_;
    int current_ = -1;  // the block read ahead that buf_ lies in
    const std::vector<std::size_t>* recordEnds_ = nullptr;  // its record ends, scanned ahead
    std::size_t nextRecordEnd_ = 0;                         // index of the first not yet passed
    bool recordOpenAtEnd_ = false;
    std::int64_t size_ = 0;
    bool dataEnded_ = false;  // end of file or a 0x1A reached: nothing more comes from the file
};

/// Writes one output file under a temporary name in its folder, renamed to its final name
/// only once complete. Every failure throws EInOutError and removes the temporary file.
class TextWriter {
  public:
    static constexpr std::size_t kDefaultBufferSize = std::size_t{64} << 10;
    /// Pieces at least this large are written without passing through the buffer.
    static constexpr std::size_t kDirectWriteSize = std::size_t{16} << 10;

    explicit TextWriter(std::size_t bufferSize = kDefaultBufferSize);
    /// Discards an unfinished file.
    ~TextWriter();
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    /// Starts the file that close() will put at `path`; an existing file of that name is
    /// replaced then, and a symbolic link there is replaced itself, never followed.
    void create(const std::string& path);
    /// Appends the bytes as they are.
    void write(std::string_view bytes);
    /// Writes out what is buffered, closes the file and gives it its final name.
    void close();
    /// Closes the unfinished file and removes it; harmless when none is open.
    void discard() noexcept;

  private:
    void flush();
    void writeAll(const char* data, std::size_t size);

    int fd_ = -1;
    std::string path_;
    std::string tempPath_;
    std::unique_ptr<char[]> buf_;
    std::size_t capacity_;
    std::size_t used_ = 0;
};

/// Position of the first "<" of `marker` (given in lower case, e.g. "<eoh>") in `text`,
/// matching ASCII letters in any case; npos when absent.
std::size_t findMarker(std::string_view text, std::string_view marker);

}  // namespace splintra

/*
 * Reads text files in blocks, finds the ends of records and writes new files that take their final
 * name when complete. RecordScanner finds lines holding "<eor>", in any letter case, and keeps its
 * state between pieces, so that a marker or a CR LF may be split across two of them. TextReader
 * feeds its buffer to that scanner itself or, after readAhead(), takes blocks that Prefetch has
 * read and scanned on a second thread. In both modes a 0x1A byte ends the data. TextWriter gathers
 * bytes in a buffer, writes them to a temporary file, and renames it in close().
 */
#include "TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Errors.h"

namespace splintra {

namespace {

constexpr char kEof = 0x1A;

// Changes only A to Z, whatever the locale: 'E' (69) becomes 'e' (101), and bytes above 127 stay
// as they are.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

const char* findLineEnd(const char* p, const char* end) {
    for (; p != end; ++p) {
        if (*p == '\r' || *p == '\n') return p;
    }
    return end;
}

// The first "<" in [p, end - 4) with a ">" four bytes after it, where "<eor>" can stand; fields
// ("<CALL:5>") almost never match, so the exact test runs rarely. Null when there is none.
const char* findMarkerCandidate(const char* p, const char* end) {
    // A marker takes five bytes, so with exactly five left there is one place to test, and with
    // fewer none.
    if (end - p < 5) return nullptr;
    const char* last = end - 4;  // candidates lie in [p, last)
#if defined(__SSE2__)
    const __m128i open = _mm_set1_epi8('<');
    const __m128i close = _mm_set1_epi8('>');
    // The second load reads up to p + 19. As `last` is end - 4, having 16 candidates left means
    // that p + 20 does not pass `end`.
    for (; last - p >= 16; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4));
        const int mask =
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, open), _mm_cmpeq_epi8(b, close)));
        // Bit k of the mask stands for candidate p + k, so the lowest set bit is the earliest
        // match in the text.
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    for (; p < last; ++p) {
        if (p[0] == '<' && p[4] == '>') return p;
    }
    return nullptr;
}

// `p` points at a "<" with at least four more bytes after it.
bool isEorAt(const char* p) {
    return lowerAscii(p[1]) == 'e' && lowerAscii(p[2]) == 'o' && lowerAscii(p[3]) == 'r' &&
           p[4] == '>';
}

}  // namespace

std::size_t findMarker(std::string_view text, std::string_view marker) {
    // `marker` must begin with "<" and be in lower case: its first character is taken as matched
    // by the search, and only the text is lowered before comparing. An empty marker is never
    // found.
    if (marker.empty() || text.size() < marker.size()) return std::string_view::npos;
    for (std::size_t i = text.find('<');
         i != std::string_view::npos && i + marker.size() <= text.size();
         i = text.find('<', i + 1)) {
        std::size_t k = 1;
        while (k < marker.size() && lowerAscii(text[i + k]) == marker[k]) ++k;
        if (k == marker.size()) return i;
    }
    return std::string_view::npos;
}

// ---------------------------------------------------------------------------- RecordScanner

std::size_t RecordScanner::scan(std::string_view piece, const Found& found) {
    // Calls `found` with the position just after each record's line end, counted from the start of
    // this piece. When `found` returns false, the scan stops there and returns that position, and
    // the caller must pass the bytes from there on again. Otherwise the whole piece is used up and
    // its size returned.
    const char* const data = piece.data();
    const std::size_t size = piece.size();
    std::size_t i = 0;
    if (size == 0) return 0;

    if (state_ == State::kAfterCR) {
        state_ = State::kSeekMarker;
        // The last piece ended in the CR of a record's line. If this one starts with LF, the
        // record ends at 1; if not, it ended with the last piece, and 0 is reported.
        i = data[0] == '\n' ? 1 : 0;
        if (!found(i)) return i;
    } else if (state_ == State::kSeekMarker && carried_ > 0) {
        // A marker may have begun in the bytes carried over from the last piece.
        char joined[8];
        // At most four bytes are carried, and a marker that begins in them needs at most four
        // more, so eight bytes hold every case.
        const std::size_t taken = std::min<std::size_t>(size, 4);
        std::memcpy(joined, carry_, carried_);
        std::memcpy(joined + carried_, data, taken);
        const std::size_t total = carried_ + taken;
        for (std::size_t j = 0; j < carried_ && j + 5 <= total; ++j) {
            if (joined[j] == '<' && isEorAt(joined + j)) {
                state_ = State::kSeekLineEnd;
                // Turns the marker's end in `joined` into a position in this piece. With "<eo"
                // carried and "r>" arriving, j is 0 and carried_ is 3, so i becomes 2, just after
                // the ">".
                i = j + 5 - carried_;
                break;
            }
        }
        if (state_ == State::kSeekMarker && taken < 4) {
            // A piece this short ends within four bytes of the joined ones, where a marker may
            // still begin: carry those on.
            carried_ = std::min<std::size_t>(total, 4);
            std::memcpy(carry_, joined + total - carried_, carried_);
            return size;
        }
        // No marker began in the carried bytes, or one did and is now complete. They must not be
        // tested again with the next piece.
        carried_ = 0;
    }

    for (;;) {
        if (state_ == State::kSeekMarker) {
            const char* p = findMarkerCandidate(data + i, data + size);
            if (p == nullptr) {
                // A marker cut off by the end of the piece can have at most four bytes here. Bytes
                // before `i` are left out, as they have been dealt with already.
                carried_ = std::min<std::size_t>(size - i, 4);
                std::memcpy(carry_, data + size - carried_, carried_);
                return size;
            }
            if (isEorAt(p)) {
                // From here to the line end no further markers are looked for, so "<eor> <eor>" on
                // one line counts as one record.
                state_ = State::kSeekLineEnd;
                i = static_cast<std::size_t>(p - data) + 5;
            } else {
                i = static_cast<std::size_t>(p - data) + 1;
            }
            continue;
        }
        // Seeking the end of a line that holds the marker.
        const char* q = findLineEnd(data + i, data + size);
        if (q == data + size) return size;
        std::size_t k = static_cast<std::size_t>(q - data) + 1;
        if (*q == '\r') {
            if (k == size) {
                state_ = State::kAfterCR;  // an LF may follow in the next piece
                return size;
            }
            if (data[k] == '\n') ++k;
        }
        state_ = State::kSeekMarker;
        if (!found(k)) return k;
        i = k;
    }
}

bool RecordScanner::finish() {
    // True when a marker was seen but its line has not been reported, which includes a line whose
    // CR was the last byte. The reset also lets the scanner start on other data without old
    // carried bytes.
    const bool open = state_ != State::kSeekMarker;
    state_ = State::kSeekMarker;
    carried_ = 0;
    return open;
}

// ---------------------------------------------------------------------------- TextReader

// Reads and scans blocks of the file on a thread of its own, a few blocks ahead of the reader.
class TextReader::Prefetch {
  public:
    static constexpr int kBlocks = 4;
    // The reader keeps its current block while it waits for the next one. With none ready the
    // other three become free, so waiting for two cannot lock both threads up; waiting for all
    // four would.
    static constexpr std::size_t kRefill = 2;  // free blocks that wake the reading thread

    // Passed by value through `ready_`. A block's memory and record ends belong to the reading
    // thread until the block is queued, then to the reader until release(), so neither needs the
    // lock while in use.
    struct Block {
        int index = -1;  // -1: no block; the data has ended, or reading failed
        std::size_t size = 0;
        int error = 0;
        bool recordOpenAtEnd = false;  // with index -1: the data ended inside a record's line
    };

    Prefetch(int fd, std::size_t capacity) : fd_(fd), capacity_(capacity) {
        for (int i = 0; i < kBlocks; ++i) {
            memory_[i].reset(new char[capacity]);
            free_.push_back(i);
        }
        // Started last, since run() uses the memory and the free list at once.
        thread_ = std::thread([this] { run(); });
    }
    ~Prefetch() {
        {
            // Set under the lock, so that the thread cannot test `stop_`, miss the change and then
            // go to sleep. A read already under way is finished before join() returns.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    char* data(int index) { return memory_[index].get(); }
    /// Positions just after the line ends of the lines holding "<eor>" that end in the block.
    const std::vector<std::size_t>& recordEnds(int index) const { return recordEnds_[index]; }

    /// The next block in file order; waits for it.
    Block next() {
        // The end of the data is queued once, and the thread then leaves. Calling this again after
        // a block with index -1 would wait forever.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !ready_.empty(); });
        Block b = ready_.front();
        ready_.pop_front();
        return b;
    }
    void release(int index) {
        if (index < 0) return;
        bool wake;
        {
            std::lock_guard lock(mutex_);
            free_.push_back(index);
            // Tests for equality, so that the thread is woken once as the count rises through two
            // and not again for the third free block.
            wake = free_.size() == kRefill;
        }
        if (wake) changed_.notify_all();
    }

  private:
    void run() {
        // One scanner serves all the blocks, since a marker or line end may lie across two of
        // them.
        RecordScanner scanner;
        for (;;) {
            int index;
            {
                std::unique_lock lock(mutex_);
                // Waking for every freed block costs more than reading a few at a time.
                if (free_.empty())
                    changed_.wait(lock, [this] { return stop_ || free_.size() >= kRefill; });
                if (stop_) return;
                index = free_.front();
                free_.pop_front();
            }
            ssize_t n;
            do {
                n = ::read(fd_, data(index), capacity_);
            } while (n < 0 && errno == EINTR);
            Block b{index, n > 0 ? static_cast<std::size_t>(n) : 0, n < 0 ? errno : 0};
            bool last = n <= 0;
            if (n > 0) {
                if (auto* stop = static_cast<char*>(std::memchr(data(index), kEof, b.size))) {
                    b.size = static_cast<std::size_t>(stop - data(index));
                    last = true;
                }
            }
            std::vector<std::size_t>& ends = recordEnds_[index];
            ends.clear();
            scanner.scan(std::string_view(data(index), b.size), [&ends](std::size_t k) {
                ends.push_back(k);
                return true;
            });
            {
                std::lock_guard lock(mutex_);
                // An empty block goes straight back to the free list. The last block with bytes is
                // queued before the end, so the reader gets all data read before an error is
                // thrown.
                if (b.size > 0) {
                    ready_.push_back(b);
                } else {
                    free_.push_back(index);
                }
                if (last) ready_.push_back(Block{-1, 0, b.error, b.error == 0 && scanner.finish()});
            }
            changed_.notify_all();
            if (last) return;
        }
    }

    const int fd_;
    const std::size_t capacity_;
    std::unique_ptr<char[]> memory_[kBlocks];
    std::vector<std::size_t> recordEnds_[kBlocks];
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<int> free_;
    std::deque<Block> ready_;
    bool stop_ = false;
    std::thread thread_;
};

TextReader::TextReader(std::size_t bufferSize)
    : own_(new char[std::max(bufferSize, kMinBufferSize)]),
      buf_(own_.get()),
      capacity_(std::max(bufferSize, kMinBufferSize)) {}

TextReader::~TextReader() {
    close();
}

void TextReader::open(const std::string& path) {
    close();
    // O_NONBLOCK keeps the open from hanging on a pipe that has no writer. Once the file is known
    // to be a regular one, the flag is taken off again.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw EInOutError(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int code = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        throw EInOutError(code);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    size_ = st.st_size;
    base_ = 0;
    begin_ = end_ = 0;
    dataEnded_ = false;
}

void TextReader::close() noexcept {
    // The second thread must be gone before the descriptor is closed, as it may be reading from
    // it.
    stopReadAhead();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    begin_ = end_ = 0;
    dataEnded_ = true;
    scanner_.finish();
}

void TextReader::seek(std::int64_t offset) {
    // Both threads would share the descriptor's file position, so reading ahead ends before it is
    // moved.
    stopReadAhead();
    if (::lseek(fd_, offset, SEEK_SET) < 0) throw EInOutError(errno);
    base_ = offset;
    begin_ = end_ = 0;
    dataEnded_ = false;
}

void TextReader::readAhead() {
    // Does nothing when no file is open, the data has ended or reading ahead is already on.
    if (fd_ < 0 || dataEnded_ || prefetch_) return;
    // The second thread reads on from the first unread byte; what is buffered is read again.
    seek(offset());
    prefetch_ = std::make_unique<Prefetch>(fd_, capacity_);
}

void TextReader::stopReadAhead() noexcept {
    // Frees the blocks that `buf_` may point into, so it returns to the reader's own buffer.
    // `begin_` and `end_` are left alone here; close() and seek() set them to zero afterwards.
    prefetch_.reset();
    buf_ = own_.get();
    current_ = -1;
    recordEnds_ = nullptr;
    recordOpenAtEnd_ = false;
}

// Reads more after the unread bytes, moving them to the front. False when nothing more comes:
// the file or its data (0x1A) has ended.
bool TextReader::fill() {
    if (dataEnded_ || fd_ < 0) return false;
    if (prefetch_) return fillFromPrefetch();
    if (begin_ > 0) {
        std::memmove(buf_, buf_ + begin_, end_ - begin_);
        // `base_` is the file offset of buf_[0], so it moves on by as many bytes as are dropped
        // from the front.
        base_ += static_cast<std::int64_t>(begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    ssize_t n;
    do {
        n = ::read(fd_, buf_ + end_, capacity_ - end_);
    } while (n < 0 && errno == EINTR);
    if (n < 0) throw EInOutError(errno);
    if (n == 0) {
        dataEnded_ = true;
        return false;
    }
    char* fresh = buf_ + end_;
    if (auto* stop = static_cast<char*>(std::memchr(fresh, kEof, static_cast<std::size_t>(n)))) {
        dataEnded_ = true;
        end_ += static_cast<std::size_t>(stop - fresh);
        // The bytes before the 0x1A still count as new data. When it is the first byte read,
        // nothing was added.
        return stop != fresh;
    }
    end_ += static_cast<std::size_t>(n);
    return true;
}

// Moves on to the next block read ahead; called only when the current one is used up.
bool TextReader::fillFromPrefetch() {
    assert(begin_ == end_);
    const Prefetch::Block next = prefetch_->next();
    // `end_` is still the size of the block just used up, or 0 before the first one, so this must
    // come before it is cleared.
    base_ += static_cast<std::int64_t>(end_);
    prefetch_->release(current_);
    current_ = next.index;
    begin_ = end_ = 0;
    if (next.index < 0) {
        buf_ = own_.get();
        recordEnds_ = nullptr;
        // Set before the throw: with the second thread finished, another call to next() would
        // never return.
        dataEnded_ = true;
        recordOpenAtEnd_ = next.recordOpenAtEnd;
        if (next.error != 0) throw EInOutError(next.error);
        return false;
    }
    buf_ = prefetch_->data(next.index);
    end_ = next.size;
    recordEnds_ = &prefetch_->recordEnds(next.index);
    nextRecordEnd_ = 0;
    return true;
}

bool TextReader::atEnd() {
    while (begin_ == end_) {
        if (!fill()) return true;
    }
    return false;
}

std::string TextReader::readLine(std::size_t limit) {
    // Returns the line with its line end, or an empty string when the data has ended. `limit` is
    // tested only when the buffer runs out, so a line can come out longer; one cut off there has
    // no line end, and the next call goes on with its rest.
    std::string line;
    for (;;) {
        if (begin_ == end_ && !fill()) return line;
        const char* start = buf_ + begin_;
        const char* stop = buf_ + end_;
        const char* p = findLineEnd(start, stop);
        if (p == stop) {
            line.append(start, stop);
            begin_ = end_;
            if (line.size() >= limit) return line;
            continue;
        }
        line.append(start, p + 1);
        begin_ += static_cast<std::size_t>(p + 1 - start);
        // `*p` is tested before atEnd() is called, because atEnd() may refill or give back the
        // buffer that `p` points into.
        if (*p == '\r' && !atEnd() && buf_[begin_] == '\n') {
            line.push_back('\n');
            ++begin_;
        }
        return line;
    }
}

// A line holding "<eor>" that the data's end closed, rather than a line end.
bool TextReader::openRecordAtEnd() {
    if (!prefetch_) return scanner_.finish();
    const bool open = recordOpenAtEnd_;
    // Cleared so that the open record is counted once, even if copyRecords() is called again at
    // the end.
    recordOpenAtEnd_ = false;
    return open;
}

std::int64_t TextReader::copyRecords(std::int64_t n, const Sink& sink) {
    // Passes on whole buffers until the n-th record ends and leaves the rest unread. With n = 3
    // and record ends at 40 and 90 in one block and 25 in the next, the first block goes out
    // whole, then 25 bytes of the second. Returns fewer than n when the data ends first.
    std::int64_t count = 0;
    for (;;) {
        if (begin_ == end_ && !fill()) {
            if (openRecordAtEnd()) ++count;
            return count;
        }
        std::size_t stop = end_;
        bool reached = false;
        if (prefetch_) {
            const std::vector<std::size_t>& ends = *recordEnds_;
            while (nextRecordEnd_ < ends.size()) {
                const std::size_t at = ends[nextRecordEnd_++];
                if (++count == n) {
                    stop = at;
                    reached = true;
                    break;
                }
            }
        } else {
            stop = begin_ +
                   scanner_.scan(std::string_view(buf_ + begin_, end_ - begin_), [&](std::size_t) {
                       reached = ++count == n;
                       return !reached;
                   });
        }
        // `stop` equals `begin_` when the record's CR was the last byte of the previous buffer and
        // no LF follows.
        if (stop > begin_) sink(std::string_view(buf_ + begin_, stop - begin_));
        begin_ = stop;
        if (reached) return count;
    }
}

// ---------------------------------------------------------------------------- TextWriter

TextWriter::TextWriter(std::size_t bufferSize)
    : buf_(new char[std::max<std::size_t>(bufferSize, 1)]),
      capacity_(std::max<std::size_t>(bufferSize, 1)) {}

TextWriter::~TextWriter() {
    discard();
}

void TextWriter::create(const std::string& path) {
    discard();
    std::string::size_type slash = path.rfind('/');
    // The temporary file goes into the target's own folder, since rename() cannot move a file to
    // another file system. For "/a/b.txt" the folder is "/a/", for "b.txt" it is empty.
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    static thread_local std::mt19937 random{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0;; ++attempt) {
        std::string name = folder + ".splintra-";
        for (int k = 0; k < 8; ++k) name += kLetters[random() % (sizeof kLetters - 1)];
        // 0666 less the umask, as for any new file.
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            fd_ = fd;
            path_ = path;
            tempPath_ = std::move(name);
            used_ = 0;
            return;
        }
        // O_EXCL refuses a name that is already there, so no existing file is overwritten. Only
        // that failure leads to another name.
        if (errno != EEXIST || attempt == 100) throw EInOutError(errno);
    }
}

void TextWriter::writeAll(const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The code is saved before discard(), whose system calls may change errno. A write of
            // no bytes counts as a full disk, so that the loop cannot run forever.
            int code = n < 0 ? errno : ENOSPC;
            discard();
            throw EInOutError(code);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void TextWriter::flush() {
    std::size_t used = used_;
    // Cleared first, because writeAll() may throw and the same bytes must not be written again
    // later.
    used_ = 0;
    writeAll(buf_.get(), used);
}

void TextWriter::write(std::string_view bytes) {
    // Large pieces go straight to the file: copying them into the buffer first costs more than
    // the system call it saves.
    const bool large = bytes.size() >= std::min(capacity_, kDirectWriteSize);
    // Buffered bytes go out before a large piece, to keep the order. A piece that is not large is
    // smaller than the buffer, so it fits after a flush.
    if (large || used_ + bytes.size() > capacity_) flush();
    if (large) {
        writeAll(bytes.data(), bytes.size());
    } else {
        std::memcpy(buf_.get() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
    }
}

void TextWriter::close() {
    flush();
    int fd = fd_;
    // Given up before ::close(), so that a later discard() or the destructor does not close the
    // number again.
    fd_ = -1;
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(tempPath_.c_str());
        throw EInOutError(code);
    }
    // Puts the finished file in place of any file already at `path_`; until now nothing there has
    // been touched.
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        int code = errno;
        ::unlink(tempPath_.c_str());
        throw EInOutError(code);
    }
}

void TextWriter::discard() noexcept {
    // After a successful close() there is nothing to remove. A file still open here is deleted, so
    // a writer destroyed without close() leaves no output.
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(tempPath_.c_str());
    used_ = 0;
}

}  // namespace splintra

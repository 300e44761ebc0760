#include "TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cassert>
#include <condition_variable>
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

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

const char* findLineEnd(const char* p, const char* end) {
    for (; p != end; ++p) {
        if (*p == '\r' || *p == '\n') return p;
    }
    return end;
}

// The first "<" in [p, end - 4) with a ">" four bytes after it, where "<eor>" can stand; fields
// ("<CALL:5>") almost never match, so the exact test runs rarely. Null when there is none.
const char* findMarkerCandidate(const char* p, const char* end) {
    if (end - p < 5) return nullptr;
    const char* last = end - 4;  // candidates lie in [p, last)
#if defined(__SSE2__)
    const __m128i open = _mm_set1_epi8('<');
    const __m128i close = _mm_set1_epi8('>');
    for (; last - p >= 16; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4));
        const int mask = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, open), _mm_cmpeq_epi8(b, close)));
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
    if (marker.empty() || text.size() < marker.size()) return std::string_view::npos;
    for (std::size_t i = text.find('<'); i != std::string_view::npos && i + marker.size() <= text.size();
         i = text.find('<', i + 1)) {
        std::size_t k = 1;
        while (k < marker.size() && lowerAscii(text[i + k]) == marker[k]) ++k;
        if (k == marker.size()) return i;
    }
    return std::string_view::npos;
}

// ---------------------------------------------------------------------------- TextReader

// Reads blocks of the file on a thread of its own, a few blocks ahead of the reader. Each block
// has room in front for the few unread bytes that the reader carries over from the last one.
class TextReader::Prefetch {
public:
    static constexpr std::size_t kHeadroom = 64;
    static constexpr int kBlocks = 3;

    struct Block {
        int index = -1;        // -1: no block; the data has ended, or reading failed
        std::size_t size = 0;  // bytes after the headroom
        int error = 0;
    };

    Prefetch(int fd, std::size_t capacity) : fd_(fd), capacity_(capacity) {
        for (int i = 0; i < kBlocks; ++i) {
            memory_[i].reset(new char[kHeadroom + capacity]);
            free_.push_back(i);
        }
        thread_ = std::thread([this] { run(); });
    }
    ~Prefetch() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    char* data(int index) { return memory_[index].get() + kHeadroom; }

    /// The next block in file order; waits for it.
    Block next() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !ready_.empty(); });
        Block b = ready_.front();
        ready_.pop_front();
        return b;
    }
    void release(int index) {
        if (index < 0) return;
        {
            std::lock_guard lock(mutex_);
            free_.push_back(index);
        }
        changed_.notify_all();
    }

private:
    void run() {
        for (;;) {
            int index;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return stop_ || !free_.empty(); });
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
            {
                std::lock_guard lock(mutex_);
                if (b.size == 0) {
                    free_.push_back(index);
                    b.index = -1;
                }
                ready_.push_back(b);
                if (last && b.index >= 0) ready_.push_back(Block{});
            }
            changed_.notify_all();
            if (last) return;
        }
    }

    const int fd_;
    const std::size_t capacity_;
    std::unique_ptr<char[]> memory_[kBlocks];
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

TextReader::~TextReader() { close(); }

void TextReader::readAhead() {
    if (fd_ >= 0 && !dataEnded_ && !prefetch_) prefetch_ = std::make_unique<Prefetch>(fd_, capacity_);
}

void TextReader::stopReadAhead() noexcept {
    prefetch_.reset();
    buf_ = own_.get();
    current_ = -1;
}

void TextReader::open(const std::string& path) {
    close();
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
    stopReadAhead();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    begin_ = end_ = 0;
    dataEnded_ = true;
}

void TextReader::seek(std::int64_t offset) {
    stopReadAhead();
    if (::lseek(fd_, offset, SEEK_SET) < 0) throw EInOutError(errno);
    base_ = offset;
    begin_ = end_ = 0;
    dataEnded_ = false;
}

// Moves the unread bytes to the front and reads more after them. False when nothing more
// comes: the file or its data (0x1A) has ended.
bool TextReader::fill() {
    if (dataEnded_ || fd_ < 0) return false;
    if (prefetch_) return fillFromPrefetch();
    if (begin_ > 0) {
        std::memmove(buf_, buf_ + begin_, end_ - begin_);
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
        return stop != fresh;
    }
    end_ += static_cast<std::size_t>(n);
    return true;
}

// Moves on to the next block read ahead, carrying the few unread bytes over into its headroom.
bool TextReader::fillFromPrefetch() {
    const std::size_t keep = end_ - begin_;
    assert(keep <= Prefetch::kHeadroom);  // readers call fill() with at most a marker's start unread
    const Prefetch::Block next = prefetch_->next();
    if (next.index < 0) {
        dataEnded_ = true;
        if (next.error != 0) throw EInOutError(next.error);
        return false;
    }
    char* data = prefetch_->data(next.index);
    std::memcpy(data - keep, buf_ + begin_, keep);
    prefetch_->release(current_);
    current_ = next.index;
    base_ += static_cast<std::int64_t>(begin_);
    buf_ = data - keep;
    begin_ = 0;
    end_ = keep + next.size;
    return true;
}

bool TextReader::atEnd() {
    while (begin_ == end_) {
        if (!fill()) return true;
    }
    return false;
}

std::string TextReader::readLine(std::size_t limit) {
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
        if (*p == '\r' && !atEnd() && buf_[begin_] == '\n') {
            line.push_back('\n');
            ++begin_;
        }
        return line;
    }
}

std::int64_t TextReader::copyRecords(std::int64_t n, const Sink& sink) {
    enum class State { kSeekMarker, kSeekLineEnd, kAfterCR };
    State state = State::kSeekMarker;
    std::int64_t count = 0;
    std::size_t i = begin_;  // scan position; [begin_, i) is passed but not yet sunk

    auto sinkUpTo = [&](std::size_t upto) {
        if (upto > begin_) sink(std::string_view(buf_ + begin_, upto - begin_));
        begin_ = upto;
    };

    for (;;) {
        bool lineDone = false;
        bool needMore = false;
        const char* buf = buf_;
        switch (state) {
            case State::kSeekMarker: {
                const char* p = findMarkerCandidate(buf + i, buf + end_);
                if (p == nullptr) {
                    // A marker may begin in the last four bytes and continue in the next read.
                    i = end_ - std::min<std::size_t>(end_ - i, 4);
                    needMore = true;
                    break;
                }
                std::size_t at = static_cast<std::size_t>(p - buf);
                if (isEorAt(buf + at)) {
                    i = at + 5;
                    state = State::kSeekLineEnd;
                } else {
                    i = at + 1;
                }
                break;
            }
            case State::kSeekLineEnd: {
                const char* p = findLineEnd(buf + i, buf + end_);
                if (p == buf + end_) {
                    i = end_;
                    needMore = true;
                } else {
                    i = static_cast<std::size_t>(p - buf) + 1;
                    if (*p == '\n') {
                        lineDone = true;
                    } else {
                        state = State::kAfterCR;
                    }
                }
                break;
            }
            case State::kAfterCR:
                if (i == end_) {
                    needMore = true;
                } else {
                    if (buf[i] == '\n') ++i;
                    lineDone = true;
                }
                break;
        }
        if (lineDone) {
            ++count;
            state = State::kSeekMarker;
            if (count == n) {
                sinkUpTo(i);
                return count;
            }
        } else if (needMore) {
            sinkUpTo(i);
            if (!fill()) {
                // The data has ended: what is left is an unfinished marker or nothing.
                sinkUpTo(end_);
                if (state != State::kSeekMarker) ++count;
                return count;
            }
            i = begin_;
        }
    }
}

// ---------------------------------------------------------------------------- TextWriter

TextWriter::TextWriter(std::size_t bufferSize)
    : buf_(new char[std::max<std::size_t>(bufferSize, 1)]),
      capacity_(std::max<std::size_t>(bufferSize, 1)) {}

TextWriter::~TextWriter() { discard(); }

void TextWriter::create(const std::string& path) {
    discard();
    std::string::size_type slash = path.rfind('/');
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
        if (errno != EEXIST || attempt == 100) throw EInOutError(errno);
    }
}

void TextWriter::writeAll(const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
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
    used_ = 0;
    writeAll(buf_.get(), used);
}

void TextWriter::write(std::string_view bytes) {
    if (used_ + bytes.size() > capacity_) flush();
    if (bytes.size() >= capacity_) {
        writeAll(bytes.data(), bytes.size());
    } else {
        std::memcpy(buf_.get() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
    }
}

void TextWriter::close() {
    flush();
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(tempPath_.c_str());
        throw EInOutError(code);
    }
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        int code = errno;
        ::unlink(tempPath_.c_str());
        throw EInOutError(code);
    }
}

void TextWriter::discard() noexcept {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(tempPath_.c_str());
    used_ = 0;
}

}  // namespace splintra

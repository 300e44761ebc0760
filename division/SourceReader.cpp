#include "SourceReader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "Errors.h"

namespace splintra {

namespace {

constexpr char kEndOfData = 0x1A;

}  // namespace

struct SourceReader::Slot {
    std::unique_ptr<char[]> data;
    std::int64_t offset = 0;
    std::size_t size = 0;
    bool last = false;  // the data ends in this block
    int error = 0;      // reading failed
    std::vector<Marker> markers;
    std::int64_t unsettledEnd = -1;
};

// The caller's thread reads the blocks, a few ahead, and a thread of its own finds their
// markers, so that the scan runs beside the reads and the caller's writes: each of the two
// threads then does about half of the work. The blocks go round a ring in file order, and each
// thread counts what it has done with an atomic counter that the other one watches.
class SourceReader::ReadAhead {
  public:
    static constexpr unsigned kBlocks = 4;

    ReadAhead(InputFile& file, std::size_t capacity, const std::vector<std::string>& watched)
        : file_(file), capacity_(capacity) {
        scanner_.watchFields(watched);
        for (Slot& s : slots_) s.data.reset(new char[capacity]);
        thread_ = std::thread([this] { run(); });
    }
    ~ReadAhead() {
        stop_ = true;
        read_.fetch_add(1);
        read_.notify_one();
        thread_.join();
    }

    /// Gives back the block handed out last, reads into every free slot, then gives the next
    /// block in file order once it has been scanned.
    Slot& next() {
        if (handed_ != released_) ++released_;
        while (!readEnded_ && reads_ - released_ < kBlocks) {
            read(slots_[reads_ % kBlocks]);
            read_.store(++reads_, std::memory_order_release);
            read_.notify_one();
        }
        awaitChange(scanned_, handed_);
        return slots_[handed_++ % kBlocks];
    }

  private:
    // Waits until `counter` is no longer `value`. A thread woken from sleep costs the one that
    // wakes it a system call and, on a virtual machine, far more, while the other thread's
    // next block is usually only microseconds away: so it first watches for a while.
    static void awaitChange(const std::atomic<unsigned>& counter, unsigned value) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point until = Clock::now() + std::chrono::microseconds(100);
        for (unsigned spin = 1; counter.load(std::memory_order_acquire) == value; ++spin) {
            if (spin % 64 == 0 && Clock::now() > until) {
                counter.wait(value, std::memory_order_acquire);
            } else {
                std::this_thread::yield();
            }
        }
    }

    void read(Slot& s) {
        std::size_t n = 0;
        s.error = 0;
        try {
            n = file_.read(s.data.get(), capacity_);
        } catch (const Error& e) {
            s.error = e.code();
        }
        bool last = n == 0;
        if (const void* stop = std::memchr(s.data.get(), kEndOfData, n)) {
            n = static_cast<std::size_t>(static_cast<const char*>(stop) - s.data.get());
            last = true;
        }
        s.size = n;
        s.offset = readOffset_;
        s.last = last;
        readOffset_ += static_cast<std::int64_t>(n);
        readEnded_ = last;
    }

    void run() {
        AdifScanner& scanner = scanner_;
        for (unsigned done = 0;; ++done) {
            awaitChange(read_, done);
            if (stop_) return;
            Slot& s = slots_[done % kBlocks];
            s.markers.clear();
            scanner.scan(std::string_view(s.data.get(), s.size), s.markers);
            if (s.last) scanner.finish(s.markers);
            s.unsettledEnd = s.last ? -1 : scanner.unsettledEnd();
            scanned_.store(done + 1, std::memory_order_release);
            scanned_.notify_one();
            if (s.last) return;
        }
    }

    InputFile& file_;
    const std::size_t capacity_;
    AdifScanner scanner_;
    Slot slots_[kBlocks];
    // The caller's thread's alone: blocks read, handed out and given back; where reading is.
    unsigned reads_ = 0, handed_ = 0, released_ = 0;
    std::int64_t readOffset_ = 0;
    bool readEnded_ = false;
    std::atomic<unsigned> read_{0};     // blocks read, for the scanning thread
    std::atomic<unsigned> scanned_{0};  // blocks scanned, for the caller's thread
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

SourceReader::SourceReader(std::size_t blockSize)
    : blockSize_(std::max(blockSize, kMinBlockSize)) {}

SourceReader::~SourceReader() = default;

void SourceReader::open(const std::string& path) {
    readAhead_.reset();
    file_.open(path);
    dataEnd_ = 0;
    emptyLastDue_ = false;
    ended_ = false;
    windowSize_ = 0;
    readAhead_ = std::make_unique<ReadAhead>(file_, blockSize_, watched_);
}

bool SourceReader::next(SourceBlock& block) {
    if (ended_) return false;
    if (emptyLastDue_) {
        // The data ended inside the block before, which settled every marker.
        static const std::vector<Marker> kNone;
        block = SourceBlock{dataEnd_, {}, &kNone, -1};
        ended_ = true;
        return true;
    }
    const Slot& s = readAhead_->next();
    if (s.error != 0) throw Error(Error::Kind::Io, file_.path(), s.error);
    block =
        SourceBlock{s.offset, std::string_view(s.data.get(), s.size), &s.markers, s.unsettledEnd};
    dataEnd_ = s.offset + static_cast<std::int64_t>(s.size);
    if (s.last) {
        emptyLastDue_ = s.size > 0;
        ended_ = !emptyLastDue_;
    }
    return true;
}

void SourceReader::copyRange(std::int64_t from, std::int64_t to, const Sink& sink,
                             std::int64_t readUntil) {
    if (!window_) window_.reset(new char[blockSize_]);
    const auto block = static_cast<std::int64_t>(blockSize_);
    while (from < to) {
        if (from < windowOffset_ || from >= windowOffset_ + windowSize_) {
            const std::int64_t want =
                readUntil < 0 ? block : std::clamp(std::max(to, readUntil) - from, {}, block);
            windowOffset_ = from;
            windowSize_ = static_cast<std::int64_t>(
                file_.readAt(from, window_.get(), static_cast<std::size_t>(want)));
            if (windowSize_ == 0) {
                // The file has shrunk under the run.
                throw Error(Error::Kind::Io, file_.path(), Error::kShrunkFileCode);
            }
        }
        const std::int64_t n = std::min(to, windowOffset_ + windowSize_) - from;
        sink(std::string_view(window_.get() + (from - windowOffset_), static_cast<std::size_t>(n)));
        from += n;
    }
}

void SourceReader::copyRange(const SourceBlock& block, std::int64_t from, std::int64_t to,
                             const Sink& sink) {
    if (from < block.offset) {
        copyRange(from, std::min(to, block.offset), sink);
        from = block.offset;
    }
    if (from < to)
        sink(block.bytes.substr(static_cast<std::size_t>(from - block.offset),
                                static_cast<std::size_t>(to - from)));
}

std::string SourceReader::lineEndFrom(std::int64_t from) {
    char buffer[64 << 10];
    for (;;) {
        const std::size_t n = file_.readAt(from, buffer, sizeof buffer);
        const char* p = std::find_if(
            buffer, buffer + n, [](char c) { return c == '\r' || c == '\n' || c == kEndOfData; });
        if (p == buffer + n) {
            if (n == 0) return {};
            from += static_cast<std::int64_t>(n);
            continue;
        }
        if (*p == '\n') return "\n";
        if (*p == kEndOfData) return {};
        char next = 0;
        if (p + 1 < buffer + n) {
            next = p[1];
        } else if (file_.readAt(from + (p + 1 - buffer), &next, 1) == 0) {
            next = 0;
        }
        return next == '\n' ? "\r\n" : "\r";
    }
}

}  // namespace splintra

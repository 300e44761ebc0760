#include "SourceReader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "BlockMemory.h"
#include "Doorbell.h"
#include "Errors.h"

namespace splintra {

namespace {

// A slot's error when the file held fewer bytes than when it was opened.
constexpr int kShrunk = -1;

}  // namespace

struct SourceReader::Slot {
    char* data = nullptr;  // in the ring's BlockMemory
    std::int64_t offset = 0;
    std::size_t size = 0;
    bool last = false;  // the data ends in this block
    int error = 0;      // reading failed
    std::vector<Marker> markers;
    std::int64_t holdFrom = -1;
    std::int64_t fieldsRead = 0;
    std::int64_t endedInsideTag = -1;
    std::vector<LineCount> lines;   // when faults are reported: see SourceBlock::lines
    std::atomic<unsigned> read{0};  // the number of the block read into it, plus one
};

// A thread of its own finds the markers of the blocks, while the caller's thread puts the
// blocks scanned before into files. Whichever thread would otherwise wait reads the next block
// into a free slot, so that the reads go to the one with time to spare. The blocks go round a
// ring of slots in file order.
class SourceReader::ReadAhead {
  public:
    // Eight default blocks fill one 2 MiB large page, and give each thread room to run ahead
    // while the other is held up: with four, the run took 8 % longer.
    static constexpr unsigned kBlocks = 8;

    ReadAhead(InputFile& file, std::size_t capacity, const std::vector<std::string>& watched,
              bool everyTag, bool faults, bool flagged)
        : file_(file), capacity_(capacity), memory_(kBlocks * capacity) {
        scanner_.watchFields(watched);
        scanner_.reportEveryTag(everyTag);
        if (faults) {
            scanner_.reportFaults(true);
        } else if (flagged) {
            scanner_.flagFaults(true);
        }
        scanner_.setDataEnd(file.size());
        // A mending counts from its first fault on; a check, whose findings are anywhere, from
        // the start, here rather than on the thread that walks the findings.
        countLines_ = faults || everyTag;
        counting_ = everyTag;
        for (unsigned i = 0; i < kBlocks; ++i) slots_[i].data = memory_.data() + i * capacity;
        thread_ = std::thread([this] { run(); });
    }
    ~ReadAhead() {
        stop_ = true;
        events_.ring();
        thread_.join();
    }

    /// Gives back the block handed out last, then gives the next block in file order once it
    /// has been scanned.
    Slot& next() {
        if (released_.load(std::memory_order_relaxed) != handed_) {
            released_.store(handed_, std::memory_order_release);
            events_.ring();
        }
        await([this] { return scanned_.load(std::memory_order_acquire) != handed_; });
        return slots_[handed_++ % kBlocks];
    }

  private:
    // Waits until `done()` holds, reading blocks meanwhile. A thread woken from sleep costs the
    // one that wakes it a system call and, on a virtual machine, far more, while what it waits
    // for is usually only microseconds away: so it first watches for a while.
    template <class Done>
    void await(const Done& done) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point until = Clock::now() + std::chrono::microseconds(30);
        for (unsigned spin = 1; !done(); ++spin) {
            if (readOne()) continue;
            if (spin % 64 != 0 || Clock::now() < until) {
                std::this_thread::yield();
                continue;
            }
            const unsigned seen = events_.rings();
            if (!done() && !readOne()) events_.sleep(seen);
        }
    }

    // Reads the next block when its slot is free and the data has not ended; false otherwise.
    bool readOne() {
        unsigned k = claimed_.load(std::memory_order_relaxed);
        do {
            if (ended_.load(std::memory_order_acquire) ||
                k - released_.load(std::memory_order_acquire) >= kBlocks)
                return false;
        } while (!claimed_.compare_exchange_weak(k, k + 1, std::memory_order_acq_rel));
        Slot& s = slots_[k % kBlocks];
        // Every block before is full, or else the data ended in it.
        s.offset = static_cast<std::int64_t>(k) * static_cast<std::int64_t>(capacity_);
        // Only the bytes the file held when it was opened; fewer means it has shrunk since.
        const auto due = static_cast<std::size_t>(std::clamp<std::int64_t>(
            file_.size() - s.offset, 0, static_cast<std::int64_t>(capacity_)));
        std::size_t n = 0;
        s.error = 0;
        try {
            for (std::size_t got = 1; n < capacity_ && got != 0; n += got)
                got = file_.readAt(s.offset + static_cast<std::int64_t>(n), s.data + n,
                                   capacity_ - n);
        } catch (const Error& e) {
            s.error = e.code();
        }
        if (s.error == 0 && n < due) s.error = kShrunk;
        const bool last = n < capacity_;
        s.size = n;
        s.last = last;
        if (last) ended_.store(true, std::memory_order_release);
        s.read.store(k + 1, std::memory_order_release);
        events_.ring();
        return true;
    }

    // Bytes before the block being scanned, read again where a length turned out wrong.
    std::size_t readBack(std::int64_t offset, char* into, std::size_t size) {
        std::size_t n = 0;
        for (std::size_t got = 1; n < size && got != 0; n += got)
            got = file_.readAt(offset + static_cast<std::int64_t>(n), into + n, size - n);
        if (n < size) throw Error(Error::Kind::SourceChanged, file_.path(), 0);
        return n;
    }

    void run() {
        AdifScanner& scanner = scanner_;
        for (unsigned done = 0;; ++done) {
            Slot& s = slots_[done % kBlocks];
            await([&] { return stop_ || s.read.load(std::memory_order_acquire) == done + 1; });
            if (stop_) return;
            // Once handed over, the slot may at once be read into again.
            const bool last = s.last;
            s.markers.clear();
            if (s.error == 0) {
                try {
                    scanner.scanBlock(std::string_view(s.data, s.size), s.markers,
                                      [this](std::int64_t offset, char* into, std::size_t size) {
                                          return readBack(offset, into, size);
                                      });
                } catch (const Error& e) {
                    s.error = e.kind() == Error::Kind::SourceChanged ? kShrunk : e.code();
                }
            }
            s.fieldsRead = scanner.fieldsRead();
            // A mending's thread waits for this one: the lines are counted here, from the first
            // block with a fault on; a log with none costs nothing.
            s.lines.clear();
            if (countLines_ && s.error == 0) {
                if (!counting_ && hasFault(s.markers)) {
                    lines_ = linesBefore(s.offset);
                    counting_ = true;
                }
                if (counting_) countLines(s.data, s.size, s.lines);
            }
            s.endedInsideTag = -1;
            if (last) {
                scanner.finish(s.markers);
                s.endedInsideTag = scanner.endedInsideTag();
            }
            s.holdFrom = last ? -1 : scanner.holdFrom();
            scanned_.store(done + 1, std::memory_order_release);
            events_.ring();
            if (last) return;
        }
    }

    InputFile& file_;
    const std::size_t capacity_;
    BlockMemory memory_;
    // The lines before each step of a block, on from those before it.
    void countLines(const char* data, std::size_t size, std::vector<LineCount>& steps) {
        steps.clear();
        const auto step = static_cast<std::size_t>(SourceBlock::kLineStep);
        for (std::size_t at = 0;; at += step) {
            steps.push_back(lines_);
            if (at >= size) break;
            lines_.feed(data + at, std::min(step, size - at));
        }
    }

    static bool hasFault(const std::vector<Marker>& markers) {
        return std::any_of(markers.begin(), markers.end(), [](const Marker& m) {
            return m.kind == MarkerKind::BadTag ||
                   (m.kind == MarkerKind::FieldValue && m.flags != 0);
        });
    }
    // The lines of the file before `offset`, read again.
    LineCount linesBefore(std::int64_t offset) {
        LineCount lines;
        std::string buffer(std::size_t{1} << 20, '\0');
        while (lines.offset() < offset) {
            const auto want = static_cast<std::size_t>(
                std::min<std::int64_t>(offset - lines.offset(), std::ssize(buffer)));
            lines.feed(buffer.data(), readBack(lines.offset(), buffer.data(), want));
        }
        return lines;
    }

    AdifScanner scanner_;
    bool countLines_ = false;
    bool counting_ = false;  // a fault has been met: lines_ counts
    LineCount lines_;        // before the next block to scan
    Slot slots_[kBlocks];
    unsigned handed_ = 0;                // blocks handed out; the caller's thread's alone
    std::atomic<unsigned> released_{0};  // blocks given back, whose slots are free again
    std::atomic<unsigned> claimed_{0};   // blocks being read or read
    std::atomic<unsigned> scanned_{0};
    std::atomic<bool> ended_{false};  // a block read holds the data's end
    std::atomic<bool> stop_{false};
    Doorbell events_;  // rung with each change of the above, for a sleeping thread
    std::thread thread_;
};

SourceReader::SourceReader(std::size_t blockSize) : LogSource(std::max(blockSize, kMinBlockSize)) {}

SourceReader::~SourceReader() = default;

void SourceReader::open(const std::string& path) {
    readAhead_.reset();
    file_.open(path);
    dataEnd_ = 0;
    emptyLastDue_ = false;
    ended_ = false;
    fieldsRead_ = 0;
    endedInsideTag_ = -1;
    forgetReads();
    readAhead_ =
        std::make_unique<ReadAhead>(file_, blockSize_, watched_, everyTag_, faults_, flagged_);
}

bool SourceReader::next(SourceBlock& block) {
    if (ended_) return false;
    if (emptyLastDue_) {
        // The data ended inside the block before, which settled every marker.
        static const std::vector<Marker> kNone;
        block = SourceBlock{dataEnd_, {}, &kNone, -1, fieldsRead_, endedInsideTag_, nullptr};
        ended_ = true;
        return true;
    }
    const Slot& s = readAhead_->next();
    if (s.error == kShrunk) throw Error(Error::Kind::SourceChanged, file_.path(), 0);
    if (s.error != 0) throw Error(Error::Kind::Io, file_.path(), s.error);
    block = SourceBlock{
        s.offset,         std::string_view(s.data, s.size),    &s.markers, s.holdFrom, s.fieldsRead,
        s.endedInsideTag, s.lines.empty() ? nullptr : &s.lines};
    dataEnd_ = s.offset + static_cast<std::int64_t>(s.size);
    fieldsRead_ = s.fieldsRead;
    endedInsideTag_ = s.endedInsideTag;
    if (s.last) {
        emptyLastDue_ = s.size > 0;
        ended_ = !emptyLastDue_;
    }
    return true;
}

void SourceReader::checkUnchanged() {
    if (file_.changedSinceOpened()) throw Error(Error::Kind::SourceChanged, file_.path(), 0);
}

}  // namespace splintra

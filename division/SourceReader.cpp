#include "SourceReader.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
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

// Reads and scans blocks on a thread of its own, a few blocks ahead of the caller, who copies
// the blocks already scanned meanwhile.
class SourceReader::ReadAhead {
  public:
    static constexpr int kBlocks = 4;

    ReadAhead(InputFile& file, std::size_t capacity, const std::vector<std::string>& watched)
        : file_(file), capacity_(capacity) {
        scanner_.watchFields(watched);
        for (Slot& s : slots_) {
            s.data.reset(new char[capacity]);
            free_.push_back(&s);
        }
        thread_ = std::thread([this] { run(); });
    }
    ~ReadAhead() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    /// The next block in file order; waits for it.
    Slot& next() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !ready_.empty(); });
        Slot* s = ready_.front();
        ready_.pop_front();
        return *s;
    }
    void release(Slot& slot) {
        {
            std::lock_guard lock(mutex_);
            free_.push_back(&slot);
        }
        changed_.notify_all();
    }

  private:
    void run() {
        AdifScanner& scanner = scanner_;
        std::int64_t offset = 0;
        for (bool last = false; !last;) {
            Slot* s;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return stop_ || !free_.empty(); });
                if (stop_) return;
                s = free_.front();
                free_.pop_front();
            }
            std::size_t n = 0;
            s->error = 0;
            try {
                n = file_.read(s->data.get(), capacity_);
            } catch (const Error& e) {
                s->error = e.code();
            }
            last = n == 0;
            if (const void* stop = std::memchr(s->data.get(), kEndOfData, n)) {
                n = static_cast<std::size_t>(static_cast<const char*>(stop) - s->data.get());
                last = true;
            }
            s->size = n;
            s->offset = offset;
            s->last = last;
            offset += static_cast<std::int64_t>(n);
            s->markers.clear();
            scanner.scan(std::string_view(s->data.get(), n), s->markers);
            if (last) scanner.finish(s->markers);
            s->unsettledEnd = last ? -1 : scanner.unsettledEnd();
            {
                std::lock_guard lock(mutex_);
                ready_.push_back(s);
            }
            changed_.notify_all();
        }
    }

    InputFile& file_;
    const std::size_t capacity_;
    AdifScanner scanner_;
    Slot slots_[kBlocks];
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Slot*> free_, ready_;
    bool stop_ = false;
    std::thread thread_;
};

SourceReader::SourceReader(std::size_t blockSize)
    : blockSize_(std::max(blockSize, kMinBlockSize)) {}

SourceReader::~SourceReader() = default;

void SourceReader::open(const std::string& path) {
    readAhead_.reset();
    file_.open(path);
    current_ = nullptr;
    dataEnd_ = 0;
    emptyLastDue_ = false;
    ended_ = false;
    windowSize_ = 0;
    readAhead_ = std::make_unique<ReadAhead>(file_, blockSize_, watched_);
}

bool SourceReader::next(SourceBlock& block) {
    if (ended_) return false;
    if (current_ != nullptr) readAhead_->release(*current_);
    current_ = nullptr;
    if (emptyLastDue_) {
        // The data ended inside the block before, which settled every marker.
        static const std::vector<Marker> kNone;
        block = SourceBlock{dataEnd_, {}, &kNone, -1};
        ended_ = true;
        return true;
    }
    Slot& s = readAhead_->next();
    current_ = &s;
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

#include "FileWindow.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "BlockMemory.h"
#include "Errors.h"

namespace splintra {

namespace {

// A part's error when the file held fewer bytes than when it was opened.
constexpr int kShrunk = -1;

}  // namespace

// The parts go round a ring of slots. The thread reads the parts after the one in hand into
// the free slots, in file order; the caller takes them in turn, and starts the thread afresh
// from another part when it goes back.
class FileWindow::Reader {
  public:
    static constexpr unsigned kSlots = 4;

    Reader(InputFile& file, std::size_t partBytes, std::size_t keepBytes)
        : file_(file),
          // A small file takes no more memory than it needs.
          part_(std::clamp<std::int64_t>(file.size(), static_cast<std::int64_t>(keepBytes),
                                         static_cast<std::int64_t>(partBytes))),
          keep_(keepBytes),
          stride_(keepBytes + static_cast<std::size_t>(part_) + kSlack),
          onePart_(file.size() <= part_),
          memory_((onePart_ ? 1 : kSlots) * stride_) {
        if (onePart_) {
            // Read at once, with no thread to start.
            read(0, slots_[0]);
            first_ = 0;
            readParts_ = 1;
            return;
        }
        thread_ = std::thread([this] { run(); });
    }
    ~Reader() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    std::string_view bytesAt(std::int64_t offset, std::size_t want) {
        const std::int64_t size = file_.size();
        if (offset >= size) return {};
        const std::int64_t until =
            std::min(offset + static_cast<std::int64_t>(std::min(want, keep_)), size);
        for (;;) {
            if (current_ >= 0 && offset >= validFrom_ && until <= partEnd()) {
                return {slot(current_) + keep_ + (offset - current_ * part_),
                        static_cast<std::size_t>(partEnd() - offset)};
            }
            if (current_ >= 0 && offset >= validFrom_ && (until - 1) / part_ == current_ + 1) {
                // Onto the next part, with as many of this one's last bytes put before it as
                // there is room for: `offset` on, and what a walk may go back to.
                const std::int64_t end = partEnd();
                const std::int64_t from =
                    std::max(validFrom_, end - static_cast<std::int64_t>(keep_));
                const auto carried = static_cast<std::size_t>(end - from);
                const std::int64_t next = current_ + 1;
                await(next);
                std::copy_n(slot(current_) + keep_ + (from - current_ * part_), carried,
                            slot(next) + keep_ - carried);
                release(next);
                validFrom_ = from;
            } else {
                // Anywhere else: the reads start afresh at the part that holds `offset`.
                const std::int64_t part = offset / part_;
                restart(part);
                await(part);
                release(part);
                validFrom_ = part * part_;
            }
        }
    }

  private:
    char* slot(std::int64_t part) const {
        return memory_.data() + static_cast<std::size_t>(part % kSlots) * stride_;
    }
    std::int64_t partEnd() const { return current_ * part_ + static_cast<std::int64_t>(held_); }

    // Waits until `part` has been read into its slot; throws if that failed.
    void await(std::int64_t part) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return readParts_ > part - first_; });
        const Slot& s = slots_[part % kSlots];
        if (s.error == kShrunk) throw Error(Error::Kind::SourceChanged, file_.path(), 0);
        if (s.error != 0) throw Error(Error::Kind::Io, file_.path(), s.error);
        held_ = s.size;
    }
    // `part` is in hand: the slots before it are free.
    void release(std::int64_t part) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            current_ = part;
            inHand_ = part;
        }
        changed_.notify_all();
    }
    // Drops what was read ahead; the thread reads on from `part`.
    void restart(std::int64_t part) {
        if (onePart_) return;  // read already
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !reading_; });
        first_ = part;
        readParts_ = 0;
        inHand_ = part;
        current_ = -1;
        lock.unlock();
        changed_.notify_all();
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            // The slot of the next part is free once the part kSlots before it is no longer
            // in hand.
            changed_.wait(lock, [&] {
                return stop_ || (first_ >= 0 && (first_ + readParts_) * part_ < file_.size() &&
                                 first_ + readParts_ < inHand_ + kSlots);
            });
            if (stop_) return;
            const std::int64_t part = first_ + readParts_;
            reading_ = true;
            lock.unlock();
            Slot& s = slots_[part % kSlots];
            read(part, s);
            lock.lock();
            reading_ = false;
            if (part == first_ + readParts_) ++readParts_;  // else a restart dropped it
            changed_.notify_all();
        }
    }

    struct Slot {
        std::size_t size = 0;
        int error = 0;
    };

    void read(std::int64_t part, Slot& s) {
        const std::int64_t offset = part * part_;
        const auto due = static_cast<std::size_t>(std::min(part_, file_.size() - offset));
        char* const data = slot(part) + keep_;
        std::size_t n = 0;
        s.error = 0;
        try {
            for (std::size_t got = 1; n < due && got != 0; n += got)
                got = file_.readAt(offset + static_cast<std::int64_t>(n), data + n, due - n);
        } catch (const Error& e) {
            s.error = e.code();
        }
        if (s.error == 0 && n < due) s.error = kShrunk;
        s.size = n;
    }

    InputFile& file_;
    const std::int64_t part_;
    const std::size_t keep_;
    const std::size_t stride_;  // a slot's bytes: the carried ones, the part, the slack
    const bool onePart_;        // the file fits in one part
    BlockMemory memory_;
    Slot slots_[kSlots];

    // The caller's alone.
    std::int64_t current_ = -1;  // the part in hand, -1 for none
    std::size_t held_ = 0;       // its bytes
    std::int64_t validFrom_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t first_ = -1;     // the part the thread started reading at; -1 before any
    std::int64_t readParts_ = 0;  // parts read from first_ on
    std::int64_t inHand_ = 0;     // the caller's part: its slot and those before it are taken
    bool reading_ = false;
    bool stop_ = false;
    std::thread thread_;
};

FileWindow::FileWindow(InputFile& file, std::size_t partBytes, std::size_t keepBytes)
    : reader_(std::make_unique<Reader>(file, partBytes, keepBytes)) {}

FileWindow::~FileWindow() = default;

std::string_view FileWindow::bytesAt(std::int64_t offset, std::size_t want) {
    return reader_->bytesAt(offset, want);
}

}  // namespace splintra

#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace splintra {

/// Lets threads sleep until another one rings. A ring costs one atomic add, plus a lock and a
/// notification only while somebody sleeps.
///
/// A sleeper reads rings() before it checks what it waits for, and passes that value to
/// sleep(): a ring after the check is never missed. Built on a mutex and a condition variable
/// rather than std::atomic::wait, whose fallback in some standard libraries (MinGW's among
/// them) can lose a notification.
class Doorbell {
  public:
    unsigned rings() const { return rings_.load(std::memory_order_seq_cst); }

    void ring() {
        rings_.fetch_add(1, std::memory_order_seq_cst);
        if (sleepers_.load(std::memory_order_seq_cst) != 0) {
            const std::lock_guard<std::mutex> lock(mutex_);
            rung_.notify_all();
        }
    }

    /// Returns once rings() differs from `seen`.
    void sleep(unsigned seen) {
        std::unique_lock<std::mutex> lock(mutex_);
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
        rung_.wait(lock, [&] { return rings_.load(std::memory_order_seq_cst) != seen; });
        sleepers_.fetch_sub(1, std::memory_order_relaxed);
    }

  private:
    std::atomic<unsigned> rings_{0};
    std::atomic<unsigned> sleepers_{0};
    std::mutex mutex_;
    std::condition_variable rung_;
};

}  // namespace splintra

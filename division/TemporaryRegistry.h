#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

namespace splintra {

/// The paths of the temporary files now open, for a signal or console handler to remove: fixed
/// storage, each entry written before it is marked used, so that a handler, which may take no
/// lock, reads only complete paths.
template <typename Char, std::size_t kMaxPath>
class TemporaryRegistry {
  public:
    /// Adds the path; returns its index, or -1 when it is too long or the registry is full.
    int add(const std::basic_string<Char>& path) {
        if (path.size() >= kMaxPath) return -1;
        std::lock_guard lock(adding_);
        for (int i = 0; i < kEntries; ++i) {
            if (entries_[i].used.load(std::memory_order_relaxed)) continue;
            std::copy(path.c_str(), path.c_str() + path.size() + 1, entries_[i].path);
            entries_[i].used.store(true, std::memory_order_release);
            return i;
        }
        return -1;
    }
    /// Forgets the entry at `index`, if any, and sets `index` to -1.
    void remove(int& index) {
        if (index >= 0) entries_[index].used.store(false, std::memory_order_release);
        index = -1;
    }
    /// Calls `f` with each path registered; async-signal-safe when `f` is.
    template <typename F>
    void forEach(F f) noexcept {
        for (Entry& e : entries_) {
            if (e.used.load(std::memory_order_acquire)) f(static_cast<const Char*>(e.path));
        }
    }

  private:
    static constexpr int kEntries = 64;
    struct Entry {
        std::atomic<bool> used{false};
        Char path[kMaxPath];
    };
    Entry entries_[kEntries];
    std::mutex adding_;
};

}  // namespace splintra

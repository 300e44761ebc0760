#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace splintra {

/// The paths of the temporary files now open, for a signal or console handler to remove: fixed
/// storage, each entry claimed, then written, then marked used, so that a handler, which may take
/// no lock, reads only complete paths. Declare it `constinit`: zeroed at load, its pages are not
/// touched before a file is registered.
template <typename Char, std::size_t kMaxPath>
class TemporaryRegistry {
  public:
    /// Adds the path; returns its index, or -1 when it is too long or the registry is full.
    int add(const std::basic_string<Char>& path) {
        if (path.size() >= kMaxPath) return -1;
        for (Entry& e : entries_) {
            std::uint8_t expected = kFree;
            if (!e.state.compare_exchange_strong(expected, kWriting, std::memory_order_acquire))
                continue;
            std::copy(path.c_str(), path.c_str() + path.size() + 1, e.path);
            e.state.store(kUsed, std::memory_order_release);
            return static_cast<int>(&e - entries_);
        }
        return -1;
    }
    /// Forgets the entry at `index`, if any, and sets `index` to -1.
    void remove(int& index) {
        if (index >= 0) entries_[index].state.store(kFree, std::memory_order_release);
        index = -1;
    }
    /// Calls `f` with each path registered; async-signal-safe when `f` is.
    template <typename F>
    void forEach(F f) noexcept {
        for (Entry& e : entries_) {
            if (e.state.load(std::memory_order_acquire) == kUsed)
                f(static_cast<const Char*>(e.path));
        }
    }

  private:
    static constexpr int kEntries = 64;
    enum : std::uint8_t { kFree, kWriting, kUsed };
    struct Entry {
        std::atomic<std::uint8_t> state{kFree};
        Char path[kMaxPath]{};
    };
    Entry entries_[kEntries];
};

}  // namespace splintra

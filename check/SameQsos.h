#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "BlockMemory.h"

namespace splintra {

/// Finds the records that repeat an earlier record's QSO, given a 64-bit hash of each record's
/// QSO. Holds 24 bytes a record until repeats() is asked.
class SameQsos {
  public:
    /// Where a record starts, from 1.
    struct Place {
        std::int64_t line = 0;
        std::uint32_t column = 0;
        std::uint32_t record = 0;
    };
    /// A record whose key an earlier record had.
    struct Repeat {
        Place place;
        std::uint32_t first = 0;  ///< the first record with the key
    };

    /// Adds a record's key; records come in order.
    void add(std::uint64_t key, const Place& place);
    /// Adds the records of `later`, a part of the log after all of this one's, whose lines and
    /// records were counted from its own start: `recordBase` records and `lineBase` lines come
    /// before it.
    void append(SameQsos&& later, std::uint32_t recordBase, std::int64_t lineBase);
    /// Every record whose key came before, in record order, each with the first record of its
    /// key. Forgets the keys.
    std::vector<Repeat> repeats() { return repeats(SIZE_MAX, nullptr); }
    /// The same, but only the first `most` of them, and how many there are in `count`.
    std::vector<Repeat> repeats(std::size_t most, std::int64_t* count);

  private:
    // The keys and places in chunks that are never moved, each twice the one before up to two
    // large pages: a vector that grows copies what it holds, and each fresh page costs a fault.
    struct Chunk {
        static constexpr std::size_t kEntryBytes = sizeof(std::uint64_t) + sizeof(Place);
        static constexpr std::size_t kFirstCapacity = 4096;
        static constexpr std::size_t kMaxCapacity = (std::size_t{4} << 20) / kEntryBytes;
        explicit Chunk(std::size_t capacity)
            : capacity(capacity), memory(std::make_unique<BlockMemory>(capacity * kEntryBytes)) {}
        std::size_t capacity;
        std::unique_ptr<BlockMemory> memory;
        std::size_t count = 0;
        std::uint64_t* keys() const { return reinterpret_cast<std::uint64_t*>(memory->data()); }
        Place* places() const {
            return reinterpret_cast<Place*>(memory->data() + capacity * sizeof(std::uint64_t));
        }
    };
    std::vector<Chunk> chunks_;
    std::size_t size_ = 0;
};

}  // namespace splintra

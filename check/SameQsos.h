#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "BlockMemory.h"

namespace splintra {

/// Finds the records that repeat an earlier record's QSO, given a 64-bit hash of each record's
/// QSO. Holds 14 bytes a usual record until repeats() is asked.
class SameQsos {
  public:
    /// Where a record starts: its offset, and its number from 1.
    struct Place {
        std::int64_t offset = 0;
        std::uint32_t record = 0;
    };
    /// A record whose key an earlier record had.
    struct Repeat {
        Place place;
        std::uint32_t first = 0;  ///< the first record with the key
    };

    /// Adds a record's key; records come in order.
    void add(std::uint64_t key, const Place& place);
    /// Every record whose key came before, in record order, each with the first record of its
    /// key. Forgets the keys.
    std::vector<Repeat> repeats() { return repeats(SIZE_MAX, nullptr); }
    /// The same, but only the first `most` of them, and how many there are in `count`.
    std::vector<Repeat> repeats(std::size_t most, std::int64_t* count);

  private:
    // A place told from the one added before it: the bytes (in two halves) and records on from
    // it. One that does not fit (kExact in `records`) is kept whole in exact_, in order.
    struct Step {
        static constexpr std::uint16_t kExact = 0xFFFF;
        std::uint16_t bytesLow;
        std::uint16_t bytesHigh;
        std::uint16_t records;
    };
    // The keys and steps in chunks that are never moved, each twice the one before up to two
    // large pages: a vector that grows copies what it holds, and each fresh page costs a fault.
    struct Chunk {
        static constexpr std::size_t kEntryBytes = sizeof(std::uint64_t) + sizeof(Step);
        static constexpr std::size_t kFirstCapacity = 4096;
        static constexpr std::size_t kMaxCapacity = (std::size_t{4} << 20) / kEntryBytes;
        explicit Chunk(std::size_t capacity)
            : capacity(capacity), memory(std::make_unique<BlockMemory>(capacity * kEntryBytes)) {}
        std::size_t capacity;
        std::unique_ptr<BlockMemory> memory;
        std::size_t count = 0;
        std::uint64_t* keys() const { return reinterpret_cast<std::uint64_t*>(memory->data()); }
        Step* steps() const {
            return reinterpret_cast<Step*>(memory->data() + capacity * sizeof(std::uint64_t));
        }
    };
    std::vector<Chunk> chunks_;
    std::vector<Place> exact_;
    std::size_t size_ = 0;
    Place last_;  // the place added last
};

}  // namespace splintra

#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "BlockMemory.h"

namespace splintra {

/// Finds the records that repeat an earlier record's QSO, given a key for each record's QSO.
/// Holds 24 bytes a record until repeats() is asked.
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
    /// Every record whose key came before, in record order, each with the first record of its
    /// key. Forgets the keys.
    std::vector<Repeat> repeats();

  private:
    // In chunks of large pages that are never moved: a vector that grows copies what it
    // holds, and a deque allocates many small chunks; fresh pages cost a fault each.
    template <class T>
    class Chunks {
      public:
        void push_back(const T& t) {
            if (size_ % kPerChunk == 0)
                chunks_.push_back(std::make_unique<BlockMemory>(kChunkBytes));
            at(size_++) = t;
        }
        T& at(std::size_t i) const {
            return reinterpret_cast<T*>(chunks_[i / kPerChunk]->data())[i % kPerChunk];
        }
        std::size_t size() const { return size_; }

      private:
        static constexpr std::size_t kChunkBytes = std::size_t{2} << 20;
        static constexpr std::size_t kPerChunk = kChunkBytes / sizeof(T);
        std::vector<std::unique_ptr<BlockMemory>> chunks_;
        std::size_t size_ = 0;
    };
    Chunks<std::uint64_t> keys_;
    Chunks<Place> places_;
};

}  // namespace splintra

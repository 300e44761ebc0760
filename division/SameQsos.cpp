/*
 * Stores a key and a place for each record in chunks and finds the records whose key came earlier.
 * add() fills the chunks, append() takes over those of a later part, and repeats() goes through
 * them first for the keys that occur more than once, then for their records. Chunk order stands
 * for record order, so parts must be appended in the order of the log.
 */
#include "SameQsos.h"

#include <algorithm>
#include <unordered_map>

namespace splintra {

namespace {

// The keys are hashes: their top bits spread them evenly over this many buckets.
constexpr int kBucketBits = 16;

// The top 16 of 64 bits choose the bucket, so a higher bucket holds only higher keys.
std::size_t bucketOf(std::uint64_t key) {
    return static_cast<std::size_t>(key >> (64 - kBucketBits));
}

}  // namespace

void SameQsos::add(std::uint64_t key, const Place& place) {
    if (chunks_.empty() || chunks_.back().count == chunks_.back().capacity)
        chunks_.emplace_back(chunks_.empty() ? Chunk::kFirstCapacity
                                             : std::min(2 * chunks_.back().capacity,
                                                        Chunk::kMaxCapacity));
    Chunk& chunk = chunks_.back();
    chunk.keys()[chunk.count] = key;
    chunk.places()[chunk.count] = place;
    ++chunk.count;
    ++size_;
}

void SameQsos::append(SameQsos&& later, std::uint32_t recordBase, std::int64_t lineBase) {
    for (Chunk& chunk : later.chunks_) {
        Place* const places = chunk.places();
        for (std::size_t i = 0; i < chunk.count; ++i) {
            // With a recordBase of 100, record 3 of the later part becomes record 103.
            places[i].record += recordBase;
            places[i].line += lineBase;
        }
        // Chunks move over whole, so a partly filled one can end up in the middle; the loops
        // therefore go by count, not capacity.
        chunks_.push_back(std::move(chunk));
    }
    size_ += later.size_;
    later.chunks_.clear();
    later.size_ = 0;
}

std::vector<SameQsos::Repeat> SameQsos::repeats() {
    // The keys that come more than once: sorted by a pass that drops each key into its bucket
    // and a sort of each bucket, a few keys each, which costs a fraction of sorting them whole.
    std::vector<std::uint64_t> repeated;
    {
        std::vector<std::uint32_t> starts((std::size_t{1} << kBucketBits) + 1);
        for (const Chunk& chunk : chunks_)
            for (std::size_t i = 0; i < chunk.count; ++i) ++starts[bucketOf(chunk.keys()[i]) + 1];
        // Bucket sizes of 2, 0 and 3 become starts of 0, 2, 2 and 5: each bucket ends where the
        // next one starts.
        for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
        BlockMemory memory(std::max<std::size_t>(size_, 1) * sizeof(std::uint64_t));
        auto* const sorted = reinterpret_cast<std::uint64_t*>(memory.data());
        std::vector<std::uint32_t> fill(starts.begin(), starts.end() - 1);
        for (const Chunk& chunk : chunks_) {
            for (std::size_t i = 0; i < chunk.count; ++i) {
                const std::uint64_t key = chunk.keys()[i];
                sorted[fill[bucketOf(key)]++] = key;
            }
        }
        for (std::size_t b = 0; b + 1 < starts.size(); ++b) {
            std::uint64_t *const first = sorted + starts[b], *const last = sorted + starts[b + 1];
            std::sort(first, last);
            // A key held three times matches twice but is kept once, by the test against back().
            // Buckets rise, so repeated ends up sorted, as binary_search() below needs.
            for (auto k = first; k != last; ++k)
                if (k + 1 != last && k[1] == k[0] && (repeated.empty() || repeated.back() != *k))
                    repeated.push_back(*k);
        }
    }
    std::vector<Repeat> found;
    if (!repeated.empty()) {
        std::unordered_map<std::uint64_t, std::uint32_t> firsts;
        for (const Chunk& chunk : chunks_) {
            for (std::size_t i = 0; i < chunk.count; ++i) {
                const std::uint64_t key = chunk.keys()[i];
                if (!std::binary_search(repeated.begin(), repeated.end(), key)) continue;
                const Place& place = chunk.places()[i];
                // The first record met with a key is only noted. With one key in records 4, 9 and
                // 12, the last two are reported, both with 4 as the first.
                const auto [at, isFirst] = firsts.try_emplace(key, place.record);
                if (!isFirst) found.push_back({place, at->second});
            }
        }
    }
    chunks_.clear();
    size_ = 0;
    return found;
}

}  // namespace splintra

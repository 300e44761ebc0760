#include "SameQsos.h"

#include <algorithm>
#include <array>
#include <span>
#include <thread>

namespace splintra {

namespace {

// The keys are hashes: their top bits spread them evenly over the buckets, about eight keys to
// a bucket, up to this many bits.
constexpr int kMaxBucketBits = 16;
// Below this many keys, one thread finds the repeats alone.
constexpr std::size_t kThreadedKeys = std::size_t{1} << 16;

int bucketBitsFor(std::size_t keys) {
    int bits = 1;
    while (bits < kMaxBucketBits && (std::size_t{8} << bits) < keys) ++bits;
    return bits;
}

std::size_t bucketOf(std::uint64_t key, int bits) {
    return static_cast<std::size_t>(key >> (64 - bits));
}

}  // namespace

void SameQsos::add(std::uint64_t key, const Place& place) {
    if (chunks_.empty() || chunks_.back().count == chunks_.back().capacity)
        chunks_.emplace_back(chunks_.empty()
                                 ? Chunk::kFirstCapacity
                                 : std::min(2 * chunks_.back().capacity, Chunk::kMaxCapacity));
    Chunk& chunk = chunks_.back();
    const std::int64_t bytes = place.offset - last_.offset;
    const std::int64_t records = std::int64_t{place.record} - last_.record;
    Step& step = chunk.steps()[chunk.count];
    if (bytes >= 0 && bytes <= 0xFFFFFFFF && records >= 0 && records < Step::kExact) {
        step = {static_cast<std::uint16_t>(bytes & 0xFFFF), static_cast<std::uint16_t>(bytes >> 16),
                static_cast<std::uint16_t>(records)};
    } else {
        step = {0, 0, Step::kExact};
        exact_.push_back(place);
    }
    chunk.keys()[chunk.count] = key;
    ++chunk.count;
    ++size_;
    last_ = place;
}

std::vector<SameQsos::Repeat> SameQsos::repeats(std::size_t most, std::int64_t* count) {
    std::int64_t total = 0;
    // The keys that come more than once: sorted by a pass that drops each key into its bucket
    // and a sort of each bucket, a few keys each, which costs a fraction of sorting them whole.
    // Two threads share each step: the first half of the chunks and of the buckets is the
    // caller's, the second half another thread's.
    const int bits = bucketBitsFor(size_);
    const std::size_t buckets = std::size_t{1} << bits;
    const std::size_t middleChunk = chunks_.size() / 2;
    const auto inHalves = [&](const auto& step) {
        if (size_ < kThreadedKeys) {
            step(0);
            step(1);
            return;
        }
        std::thread second([&] { step(1); });
        step(0);
        second.join();
    };
    const auto chunksOf = [&](int half) {
        return half == 0 ? std::span(chunks_).first(middleChunk)
                         : std::span(chunks_).subspan(middleChunk);
    };
    std::array<std::vector<std::uint32_t>, 2> counts;
    inHalves([&](int half) {
        counts[half].assign(buckets, 0);
        for (const Chunk& chunk : chunksOf(half))
            for (std::size_t i = 0; i < chunk.count; ++i)
                ++counts[half][bucketOf(chunk.keys()[i], bits)];
    });
    std::vector<std::uint32_t> starts(buckets + 1);
    for (std::size_t b = 0; b < buckets; ++b)
        starts[b + 1] = starts[b] + counts[0][b] + counts[1][b];
    // Where each half's next key of a bucket goes.
    for (std::size_t b = 0; b < buckets; ++b) {
        counts[1][b] = starts[b] + counts[0][b];
        counts[0][b] = starts[b];
    }
    BlockMemory memory(std::max<std::size_t>(size_, 1) * sizeof(std::uint64_t));
    auto* const sorted = reinterpret_cast<std::uint64_t*>(memory.data());
    inHalves([&](int half) {
        std::uint32_t* const fill = counts[half].data();
        for (const Chunk& chunk : chunksOf(half)) {
            for (std::size_t i = 0; i < chunk.count; ++i) {
                const std::uint64_t key = chunk.keys()[i];
                sorted[fill[bucketOf(key, bits)]++] = key;
            }
        }
    });
    std::array<std::vector<std::uint64_t>, 2> repeatedIn;
    inHalves([&](int half) {
        std::vector<std::uint64_t>& repeated = repeatedIn[half];
        for (std::size_t b = half * buckets / 2; b < (half + 1) * buckets / 2; ++b) {
            std::uint64_t *const first = sorted + starts[b], *const last = sorted + starts[b + 1];
            std::sort(first, last);
            for (auto k = first; k != last; ++k)
                if (k + 1 != last && k[1] == k[0] && (repeated.empty() || repeated.back() != *k))
                    repeated.push_back(*k);
        }
    });
    std::vector<std::uint64_t>& repeated = repeatedIn[0];
    repeated.insert(repeated.end(), repeatedIn[1].begin(), repeatedIn[1].end());

    // The first record of each repeated key, in a table of the repeated keys alone, open
    // addressed: one probe a record tells both whether its key repeats and which came first.
    std::vector<Repeat> found;
    if (!repeated.empty()) {
        std::size_t capacity = 16;
        while (capacity < 2 * repeated.size()) capacity *= 2;
        std::vector<std::uint64_t> keys(capacity);
        std::vector<std::uint32_t> firsts(capacity, 0);  // 0: no record seen yet
        std::vector<std::uint8_t> taken(capacity, 0);
        const auto slotOf = [&](std::uint64_t key) {
            std::size_t slot = static_cast<std::size_t>(key) & (capacity - 1);
            while (taken[slot] != 0 && keys[slot] != key) slot = (slot + 1) & (capacity - 1);
            return slot;
        };
        for (const std::uint64_t key : repeated) {
            const std::size_t slot = slotOf(key);
            taken[slot] = 1;
            keys[slot] = key;
        }
        // The places again from their steps, in order.
        Place place;
        std::size_t exact = 0;
        for (const Chunk& chunk : chunks_) {
            for (std::size_t i = 0; i < chunk.count; ++i) {
                const Step& step = chunk.steps()[i];
                if (step.records == Step::kExact) {
                    place = exact_[exact++];
                } else {
                    place.offset += std::int64_t{step.bytesHigh} << 16 | step.bytesLow;
                    place.record += step.records;
                }
                const std::size_t slot = slotOf(chunk.keys()[i]);
                if (taken[slot] == 0) continue;  // a key that does not repeat
                if (firsts[slot] == 0) {
                    firsts[slot] = place.record;
                } else if (++total <=
                           static_cast<std::int64_t>(std::min<std::size_t>(most, INT64_MAX))) {
                    found.push_back({place, firsts[slot]});
                }
            }
        }
    }
    chunks_.clear();
    exact_.clear();
    size_ = 0;
    last_ = Place();
    if (count != nullptr) *count = total;
    return found;
}

}  // namespace splintra

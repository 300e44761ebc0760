#include "SameQsos.h"

#include <algorithm>
#include <unordered_map>

#include "BlockMemory.h"

namespace splintra {

namespace {

// The keys are hashes: their top bits spread them evenly over this many buckets.
constexpr int kBucketBits = 16;

std::size_t bucketOf(std::uint64_t key) {
    return static_cast<std::size_t>(key >> (64 - kBucketBits));
}

}  // namespace

void SameQsos::add(std::uint64_t key, const Place& place) {
    keys_.push_back(key);
    places_.push_back(place);
}

std::vector<SameQsos::Repeat> SameQsos::repeats() {
    // The keys that come more than once: sorted by a pass that drops each key into its bucket
    // and a sort of each bucket, a few keys each, which costs a fraction of sorting them whole.
    std::vector<std::uint64_t> repeated;
    {
        std::vector<std::uint32_t> starts((std::size_t{1} << kBucketBits) + 1);
        for (std::size_t i = 0; i < keys_.size(); ++i) ++starts[bucketOf(keys_.at(i)) + 1];
        for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
        BlockMemory memory(keys_.size() * sizeof(std::uint64_t));
        std::uint64_t* const sorted = reinterpret_cast<std::uint64_t*>(memory.data());
        std::vector<std::uint32_t> fill(starts.begin(), starts.end() - 1);
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            const std::uint64_t key = keys_.at(i);
            sorted[fill[bucketOf(key)]++] = key;
        }
        for (std::size_t b = 0; b + 1 < starts.size(); ++b) {
            std::uint64_t *const first = sorted + starts[b], *const last = sorted + starts[b + 1];
            std::sort(first, last);
            for (auto k = first; k != last; ++k)
                if (k + 1 != last && k[1] == k[0] && (repeated.empty() || repeated.back() != *k))
                    repeated.push_back(*k);
        }
    }
    std::vector<Repeat> found;
    if (!repeated.empty()) {
        std::unordered_map<std::uint64_t, std::uint32_t> firsts;
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (!std::binary_search(repeated.begin(), repeated.end(), keys_.at(i))) continue;
            const auto [at, isFirst] = firsts.try_emplace(keys_.at(i), places_.at(i).record);
            if (!isFirst) found.push_back({places_.at(i), at->second});
        }
    }
    keys_ = {};
    places_ = {};
    return found;
}

}  // namespace splintra

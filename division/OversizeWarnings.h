#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "FileLimits.h"
#include "Refusal.h"
#include "RunHost.h"
#include "Texts.h"

namespace splintra {

/// Tells the host of the files that hold one record over the byte limit: the first kShown one
/// by one, the rest as a count once the data has ended.
class OversizeWarnings {
  public:
    static constexpr std::int64_t kShown = 10;

    OversizeWarnings(RunHost& host, const FileLimits& limits) : host_(host), limit_(limits.bytes) {}

    /// The refusal of a header that alone is over the limit; asked at the first record, before
    /// any file is made: every file would hold one record over it.
    std::optional<Refusal> headerRefusal(const std::string& header) const {
        const auto bytes = static_cast<std::int64_t>(header.size());
        if (limit_ <= 0 || bytes <= limit_) return std::nullopt;
        return Refusal{Refusal::Kind::HeaderOverLimit, headerOverLimitText(bytes, limit_)};
    }
    /// The file `fileName` holds one record of `recordBytes` bytes, over the limit.
    void found(const std::string& fileName, std::int64_t recordBytes) {
        if (++found_ <= kShown) host_.warned(oversizedRecordText(fileName, recordBytes, limit_));
    }
    void dataEnded() const {
        if (found_ > kShown) host_.warned(moreOversizedRecordsText(found_ - kShown, limit_));
    }

  private:
    RunHost& host_;
    std::int64_t limit_;
    std::int64_t found_ = 0;
};

}  // namespace splintra

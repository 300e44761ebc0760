#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "LogCheck.h"
#include "SameQsos.h"

namespace splintra {

class InputFile;

/// Where a walk of a log begins and may end. A seam is an offset right after a line end that
/// follows an <eor>: a walk may begin there as if a record had just ended. Lines and records
/// are counted from a walk's beginning, from 1.
struct WalkPlan {
    InputFile* file = nullptr;
    bool adi = false;        ///< the log is named .adi or .adif: bytes above 127 are a finding
    std::int64_t start = 0;  ///< 0, or a seam
    /// Seams after `start`, in order. A walk that reaches one exactly, with no record begun,
    /// stops there: the walk from that seam goes on for it.
    std::vector<std::int64_t> seams;
    /// Told the first LogCheck::kMaxPerKind findings of each kind, in the log's order.
    std::function<void(Finding&&)> tell;
    /// Set to stop the walk early; its result is then of no use.
    const std::atomic<bool>* cancelled = nullptr;
};

/// What a walk found beside the findings it told. Its findings of the same QSO and of bytes
/// above 127 wait for the walks after it.
struct WalkResult {
    CheckSummary summary;  ///< its records and findings, counted
    /// The index in WalkPlan::seams of the seam it stopped at; -1 when it went on to the end.
    int stoppedAt = -1;
    std::int64_t seamLine = 0;  ///< the number of the line that starts at that seam
    SameQsos sameQsos;          ///< its records' QSOs
    // Values with bytes above 127: how many, whether all are UTF-8, the first.
    std::int64_t highValues = 0;
    bool highAllUtf8 = true;
    std::optional<Finding> firstHigh;
};

/// Walks a log, or the part of it from a seam, and tells where it breaks the ADIF rules. Throws
/// Error when the file cannot be read, or shrinks.
WalkResult walkLog(const WalkPlan& plan);

}  // namespace splintra

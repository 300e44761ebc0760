#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Findings.h"
#include "LineCount.h"

namespace splintra {

class LogSource;
struct Marker;
struct SourceBlock;

/// Where a byte of the log is, as a finding names it: its line and its column, from 1.
struct Place {
    std::int64_t line = 0, column = 0;
};

/// Counts a log's lines up to the places of its findings: on from the last place when they come
/// in order; else from the lines the block in hand saved, or from the log's start.
class PlaceCounter {
  public:
    explicit PlaceCounter(LogSource& source) : source_(source) {}
    /// The place of the byte at `offset`, in `block` or before it.
    Place placeOf(std::int64_t offset, const SourceBlock& block);

  private:
    LogSource& source_;
    LineCount lines_;
    std::string read_;
};

/// The name in a tag's bytes: up to its ":" or ">".
std::string_view nameIn(std::string_view tag);

/// What is wrong with a broken tag (MarkerKind::BadTag) whose bytes are `tag`: a length that is
/// no number, or a tag that never closes; with its name quoted and its words.
struct TagFault {
    FindingKind kind;
    std::string field, text;
};
TagFault brokenTagFault(const Marker& marker, std::string_view tag);

}  // namespace splintra

#include "RecordValues.h"

#include <algorithm>

#include "LogSource.h"

namespace splintra {

RecordValues::RecordValues(LogSource& source, std::size_t fields)
    : source_(source), ranges_(fields, {-1, -1, -1}), scratch_(fields) {}

void RecordValues::clear() {
    std::fill(ranges_.begin(), ranges_.end(), Range{-1, -1, -1});
}

std::string_view RecordValues::value(FieldId field, std::size_t maxBytes) const {
    const auto [tag, from, valueEnd] = ranges_[field.index];
    if (from < 0) return {};
    const std::int64_t to =
        std::min<std::int64_t>(valueEnd, from + static_cast<std::int64_t>(maxBytes));
    const SourceBlock& block = *block_;
    if (from >= block.offset) {
        return block.bytes.substr(static_cast<std::size_t>(from - block.offset),
                                  static_cast<std::size_t>(to - from));
    }
    std::string& value = scratch_[field.index];
    value.clear();
    source_.copyRange(block, from, to, [&value](std::string_view bytes) { value.append(bytes); });
    return value;
}

std::string_view RecordValues::bytesAt(std::int64_t from, std::int64_t to,
                                       std::string& into) const {
    return source_.bytesAt(*block_, from, to, into);
}

}  // namespace splintra

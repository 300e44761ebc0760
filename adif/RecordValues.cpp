/*
 * Keeps the watched values as offsets into the log, and copies bytes only for a value that starts
 * before the block in hand.
 */
#include "RecordValues.h"

#include <algorithm>

#include "LogSource.h"

namespace splintra {

RecordValues::RecordValues(LogSource& source, std::size_t fields)
    : source_(source), ranges_(fields, {-1, -1, -1}), scratch_(fields) {}

void RecordValues::clear() {
    std::fill(ranges_.begin(), ranges_.end(), Range{-1, -1, -1});
}

// Each field has its own string, so reading one leaves another's view intact. recordEndedIn() must
// have set the block.
std::string_view RecordValues::readAgain(FieldId field, std::int64_t from, std::int64_t to) const {
    std::string& value = scratch_[field.index];
    value.clear();
    source_.copyRange(*block_, from, to, [&value](std::string_view bytes) { value.append(bytes); });
    return value;
}

std::string_view RecordValues::bytesAt(std::int64_t from, std::int64_t to,
                                       std::string& into) const {
    return source_.bytesAt(*block_, from, to, into);
}

}  // namespace splintra

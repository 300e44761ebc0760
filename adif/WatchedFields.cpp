/*
 * Turns field names into small handles by a linear search, appending new names so that earlier
 * handles keep their meaning.
 */
#include "WatchedFields.h"

#include <algorithm>
#include <stdexcept>

#include "Ascii.h"

namespace splintra {

FieldId WatchedFields::watch(std::string_view name) {
    std::string lower = asciiLower(name);
    auto found = std::find(names_.begin(), names_.end(), lower);
    if (found == names_.end()) {
        if (names_.size() >= kMaxFields) throw std::length_error("too many fields to watch");
        found = names_.insert(names_.end(), std::move(lower));
    }
    // At most 256 names makes the last index 255, which still fits the byte.
    return FieldId{static_cast<std::uint8_t>(found - names_.begin())};
}

}  // namespace splintra

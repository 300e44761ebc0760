#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AdifScanner.h"
#include "LogSource.h"
#include "WatchedFields.h"

namespace splintra {

/// The values of the watched fields in the record being read: the first of each, as the
/// scanner found it.
class RecordValues {
  public:
    /// A value counts with at most this many bytes.
    static constexpr std::size_t kMaxBytes = 64;

    RecordValues(LogSource& source, std::size_t fields);

    /// A watched field's value (a FieldValue marker); only the record's first counts.
    void found(const Marker& marker) {
        if (marker.field >= ranges_.size()) return;  // a field no one watches
        Range& range = ranges_[marker.field];
        if (range.from < 0) range = {marker.start, marker.end, marker.cut};
    }
    /// The record has ended in `block`, the block in hand: value() reads from there.
    void recordEndedIn(const SourceBlock& block) {
        block_ = &block;
        blockOffset_ = block.offset;
        blockEnd_ = block.offset + static_cast<std::int64_t>(block.bytes.size());
        blockBytes_ = block.bytes.data();
    }
    /// Forgets the values, for the next record.
    void clear();

    /// The field's value in the record that has just ended, its first kMaxBytes bytes; "" when
    /// the record has none. Valid until the next call for the same field.
    std::string_view value(FieldId field) const { return value(field, kMaxBytes); }
    /// The same, its first `maxBytes` bytes.
    std::string_view value(FieldId field, std::size_t maxBytes) const {
        const Range& range = ranges_[field.index];
        if (range.from < 0) return {};
        const std::int64_t to =
            std::min<std::int64_t>(range.to, range.from + static_cast<std::int64_t>(maxBytes));
        if (range.from >= blockOffset_)
            return std::string_view(
                blockBytes_ + (range.from - blockOffset_),
                static_cast<std::size_t>(std::max(std::min(to, blockEnd_), range.from) -
                                         range.from));
        return readAgain(field, range.from, to);
    }
    /// Where the field lies in the record that has just ended: its tag's "<", where its value
    /// starts and ends; `tag` -1 when the record has none.
    struct Place {
        std::int64_t tag, from, to;
    };
    /// The log's bytes in [from, to) of the record that has just ended, as they are, no mend
    /// applied; read into `into` where they are not in the block in hand.
    std::string_view bytesAt(std::int64_t from, std::int64_t to, std::string& into) const;
    Place placeOf(FieldId field) const {
        const Range& range = ranges_[field.index];
        return {range.tag, range.from, range.to};
    }
    /// The first 8 bytes of the field's value; "" for none or with no field.
    std::string_view date(std::optional<FieldId> field) const {
        return field ? value(*field).substr(0, 8) : std::string_view();
    }

  private:
    struct Range {
        std::int64_t tag, from, to;
    };
    LogSource& source_;
    std::vector<Range> ranges_;                 // {-1, -1, -1} for none
    mutable std::vector<std::string> scratch_;  // values read again from the source
    const SourceBlock* block_ = nullptr;
    std::int64_t blockOffset_ = 0, blockEnd_ = 0;  // of block_
    const char* blockBytes_ = nullptr;
    // A value that starts before the block in hand, read again.
    std::string_view readAgain(FieldId field, std::int64_t from, std::int64_t to) const;
};

}  // namespace splintra

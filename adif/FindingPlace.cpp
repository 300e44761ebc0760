/*
 * Turns a byte offset in the log into a line and column, and a broken tag into a finding's kind,
 * name and message. The count of lines is kept between calls, so places asked for in rising order
 * need only the bytes between them. Bytes outside the block in hand are read again through the
 * source.
 */
#include "FindingPlace.h"

#include <algorithm>

#include "AdifScanner.h"
#include "LogSource.h"

namespace splintra {

Place PlaceCounter::placeOf(std::int64_t offset, const SourceBlock& block) {
    if (block.lines != nullptr && offset >= block.offset) {
        const auto step =
            static_cast<std::size_t>((offset - block.offset) / SourceBlock::kLineStep);
        const LineCount& before = (*block.lines)[std::min(step, block.lines->size() - 1)];
        // A saved count is taken when it lies beyond the kept one, or when the kept one has passed
        // the place.
        if (before.offset() > lines_.offset() || offset < lines_.offset()) lines_ = before;
    }
    // A count cannot run backwards, so one still past the place starts over.
    if (offset < lines_.offset()) lines_ = LineCount();
    const std::int64_t blockEnd = block.offset + static_cast<std::int64_t>(block.bytes.size());
    if (lines_.offset() >= block.offset && offset < blockEnd) {
        // Most places are in the block in hand, after the last one.
        const char* from = block.bytes.data() + (lines_.offset() - block.offset);
        lines_.feed(from, static_cast<std::size_t>(offset - lines_.offset()));
        const char c = block.bytes[static_cast<std::size_t>(offset - block.offset)];
        return {lines_.line(c), lines_.column(c)};
    }
    while (offset > lines_.offset()) {
        // Up to the block in hand read again, a megabyte at a time; in it, from it.
        const std::int64_t to =
            lines_.offset() < block.offset
                ? std::min({offset, block.offset, lines_.offset() + (std::int64_t{1} << 20)})
                : offset;
        const std::string_view counted = source_.bytesAt(block, lines_.offset(), to, read_);
        // Without bytes the count would never reach the place, and the loop would not end.
        if (counted.empty()) break;
        lines_.feed(counted.data(), counted.size());
    }
    const std::string_view next =
        source_.bytesAt(block, offset, std::min(offset + 1, source_.size()), read_);
    const char c = next.empty() ? '\0' : next[0];
    return {lines_.line(c), lines_.column(c)};
}

// In "<CALL:5>" the ":" is at 5, so 4 bytes from 1 are taken; with neither ":" nor ">" all after
// the "<" is. The tag must not be empty, or substr() throws.
std::string_view nameIn(std::string_view tag) {
    return tag.substr(1, tag.find_first_of(":>") - 1);
}

TagFault brokenTagFault(const Marker& marker, std::string_view tag) {
    const FindingKind kind = (marker.flags & Marker::kCloses) != 0 ? FindingKind::LengthNotNumber
                                                                   : FindingKind::UnclosedTag;
    return {kind, quotedBytes(nameIn(tag)), findingMessage(kind, {quotedBytes(tag)})};
}

}  // namespace splintra

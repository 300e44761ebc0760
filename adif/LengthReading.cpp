#include "LengthReading.h"

#include <algorithm>

#include "AdifScanner.h"
#include "Ascii.h"
#include "LogSource.h"
#include "Utf8.h"

namespace splintra {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// Bytes read to tell whether a "<" starts a tag: a longer one is taken for none.
constexpr std::int64_t kLongestTag = 4096;

// The bytes of `length` UTF-8 characters from the start; kNone when they are not UTF-8 (or
// run past the bytes given). `invalid` tells the first from the second. The first `ascii` bytes
// are ASCII, a character each.
std::size_t utf8Characters(std::string_view bytes, std::uint64_t length, std::size_t ascii,
                           bool& invalid) {
    std::size_t i = ascii;
    for (std::uint64_t k = ascii; k < length; ++k) {
        if (i >= bytes.size()) return kNone;
        const auto size =
            static_cast<std::size_t>(utf8Length(static_cast<unsigned char>(bytes[i])));
        if (size == 0) {
            invalid = true;
            return kNone;
        }
        for (std::size_t j = 1; j < size; ++j) {
            if (i + j >= bytes.size()) return kNone;
            if (!isUtf8Continuation(static_cast<unsigned char>(bytes[i + j]))) {
                invalid = true;
                return kNone;
            }
        }
        i += size;
    }
    return i;
}

std::size_t doubleByteCharacters(std::string_view bytes, std::uint64_t length, std::size_t ascii) {
    std::size_t i = ascii;
    for (std::uint64_t k = ascii; k < length; ++k) {
        if (i >= bytes.size()) return kNone;
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x81 && c <= 0xFE) {
            if (i + 1 >= bytes.size()) return kNone;
            const auto trail = static_cast<unsigned char>(bytes[i + 1]);
            if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return kNone;
            i += 2;
        } else {
            ++i;
        }
    }
    return i;
}

// The bytes whose count, each lone LF or CR counted as two, is `length`; kNone when the count
// steps over it, or there is no lone line end at all.
std::size_t crLfLineEnds(std::string_view bytes, std::uint64_t length) {
    std::uint64_t counted = 0;
    std::size_t i = 0;
    bool lone = false;
    while (counted < length) {
        if (i >= bytes.size()) return kNone;
        const char c = bytes[i];
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            counted += 2;
            i += 2;
        } else if (c == '\r' || c == '\n') {
            counted += 2;
            ++i;
            lone = true;
        } else {
            ++counted;
            ++i;
        }
    }
    return counted == length && lone ? i : kNone;
}

bool holdsMarker(std::string_view value) {
    for (std::size_t at = value.find('<'); at != std::string_view::npos && at + 5 <= value.size();
         at = value.find('<', at + 1)) {
        if (AdifScanner::isRecordEnd(value.data() + at) ||
            equalIgnoringCase(value.substr(at, 5), "<eoh>"))
            return true;
    }
    return false;
}

}  // namespace

std::optional<LengthReading> readLength(std::string_view bytes, std::uint64_t length, bool endsData,
                                        std::size_t firstTag) {
    if (length > kMaxReadValueBytes) return std::nullopt;
    const auto fits = [&](std::size_t end) {
        if (end == kNone || end == length || end > firstTag) return false;
        if (end == bytes.size() ? !endsData : !AdifScanner::endsValue(bytes[end])) return false;
        // A value that would end in the blank or line end before the next tag took in what
        // separates it from that tag.
        if (end > 0 && AdifScanner::endsValue(bytes[end - 1]) && bytes[end - 1] != '<')
            return false;
        return !holdsMarker(bytes.substr(0, end));
    };
    bool invalid = false;
    // Most values are ASCII, or nearly: their ASCII start counts alike in both readings.
    const std::size_t ascii = asciiPrefix(bytes.substr(0, static_cast<std::size_t>(length)));
    std::optional<LengthReading> found;
    bool disagree = false;
    const auto consider = [&](std::size_t end, LengthCount count) {
        if (!fits(end)) return;
        if (found && found->bytes != end) disagree = true;
        if (!found) found = LengthReading{end, count};
    };
    consider(utf8Characters(bytes, length, ascii, invalid), LengthCount::Utf8Characters);
    if (invalid)
        consider(doubleByteCharacters(bytes, length, ascii), LengthCount::DoubleByteCharacters);
    // Most values hold no line end: no reading of them as CR LF.
    const std::string_view counted = bytes.substr(0, length);
    if (counted.find('\n') != std::string_view::npos ||
        counted.find('\r') != std::string_view::npos)
        consider(crLfLineEnds(bytes, length), LengthCount::CrLfLineEnds);
    if (disagree) return std::nullopt;
    return found;
}

std::optional<MendedField> mendField(LogSource& source, const SourceBlock& block, const Marker& m) {
    // A length that takes in an <eor> is not read again: the reader read no record end there, so
    // a shorter value would leave one that nothing divides at.
    if ((m.flags & Marker::kHoldsRecordEnd) != 0) return std::nullopt;
    std::string tagBytes, valueBytes, betweenBytes;
    const std::string_view tag = source.bytesAt(block, m.start, m.end, tagBytes);
    const auto stated = statedLength(tag);
    if (!stated || stated->length > kMaxReadValueBytes) return std::nullopt;
    const std::int64_t dataEnd = source.size();
    const std::int64_t until =
        std::min(dataEnd, m.end + static_cast<std::int64_t>(bytesToRead(stated->length)));
    const std::string_view bytes = source.bytesAt(block, m.end, until, valueBytes);
    const bool endsData = until == dataEnd;
    // The first tag the reader read after the value, after its end.
    const auto firstTagAfter = [&]() -> std::size_t {
        std::string tagBytes;
        const std::int64_t blockEnd = block.offset + static_cast<std::int64_t>(block.bytes.size());
        const auto startsTag = [&](std::int64_t from) {
            const std::int64_t to = std::min(dataEnd, from + kLongestTag);
            // Most tags close well inside the block in hand: it is read past only for one that
            // does not.
            if (from >= block.offset && from < blockEnd && to > blockEnd &&
                AdifScanner::startsTag(source.bytesAt(block, from, blockEnd, tagBytes)))
                return true;
            return AdifScanner::startsTag(source.bytesAt(block, from, to, tagBytes));
        };
        for (auto at = bytes.find('<', static_cast<std::size_t>(m.cut - m.end));
             at != std::string_view::npos; at = bytes.find('<', at + 1))
            if (startsTag(m.end + static_cast<std::int64_t>(at))) return at;
        return std::string_view::npos;
    };
    std::optional<LengthReading> reading;
    if ((m.flags & Marker::kIntoNextTag) != 0) {
        // The tag it ran into.
        reading =
            readLength(bytes, stated->length, endsData, static_cast<std::size_t>(m.cut - m.end));
    } else {
        reading = readLength(bytes, stated->length, endsData);
        // Where no "<" lies between the end of the value as the scanner read it and the end of
        // the one reading that fits, no tag can: that reading stands, and the tag after it
        // need not be looked for. Most values read again are such.
        const auto scannedTo = static_cast<std::size_t>(m.cut - m.end);
        if (m.cut < until &&
            !(reading && (reading->bytes <= scannedTo ||
                          bytes.substr(scannedTo, reading->bytes - scannedTo).find('<') ==
                              std::string_view::npos)))
            reading = readLength(bytes, stated->length, endsData, firstTagAfter());
    }
    if (!reading) return std::nullopt;
    // The scanner took the bytes up to the next tag (or the data's end) for the value, and
    // read no tag in them: they may follow a shorter value only where they are blanks.
    const std::int64_t end = m.end + static_cast<std::int64_t>(reading->bytes);
    const std::int64_t scanned = std::min(m.cut, dataEnd);
    if (end < scanned) {
        for (const char c : source.bytesAt(block, end, scanned, betweenBytes))
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return std::nullopt;
    }
    return MendedField{m.start + static_cast<std::int64_t>(stated->digitsAt),
                       m.start + static_cast<std::int64_t>(stated->digitsEnd), *reading};
}

std::optional<StatedLength> statedLength(std::string_view tag) {
    const std::size_t colon = tag.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::size_t end = colon + 1;
    std::uint64_t length = 0;
    while (end < tag.size() && tag[end] >= '0' && tag[end] <= '9') {
        if (end - colon > 18) return std::nullopt;
        length = length * 10 + static_cast<std::uint64_t>(tag[end] - '0');
        ++end;
    }
    if (end == colon + 1) return std::nullopt;
    return StatedLength{length, colon + 1, end};
}

}  // namespace splintra

#include "AdifScanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "Ascii.h"
#include "ByteMasks.h"

namespace splintra {

namespace {

// A value's end past what any file holds.
constexpr std::uint64_t kFarthest = std::uint64_t{1} << 62;

bool isSpecial(char c) {
    return AdifScanner::endsName(c);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// LEN grows digit by digit; a length past what any file holds stays at the largest value.
std::uint64_t addDigit(std::uint64_t length, char digit) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    if (length > (kMax - 9) / 10) return kMax;
    return length * 10 + static_cast<std::uint64_t>(digit - '0');
}

std::int64_t capped(std::uint64_t length) {
    return static_cast<std::int64_t>(std::min(length, kFarthest));
}

// OR-ing 0x20 lower-cases an ASCII letter; for "e", "o", "h" and "r" no other byte gives the same.
bool markerName(char a, char b, char c, MarkerKind& kind) {
    if ((a | 0x20) != 'e' || (b | 0x20) != 'o') return false;
    if ((c | 0x20) == 'h') {
        kind = MarkerKind::HeaderEnd;
        return true;
    }
    if ((c | 0x20) == 'r') {
        kind = MarkerKind::RecordEnd;
        return true;
    }
    return false;
}

// The first special byte in [p, end), or end.
const char* firstSpecial(const char* p, const char* end) {
    for (; end - p >= 16; p += 16) {
        if (const unsigned mask = specialMask16(p)) return p + std::countr_zero(mask);
    }
    while (p != end && !isSpecial(*p)) ++p;
    return p;
}

// What a "<" starts, read from memory that holds the whole tag.
struct Tag {
    // Broken: a name and a ":" that make no field (only when asked for).
    enum Result { NotTag, Bare, WithLength, Broken, RunsOff } result;
    const char* next = nullptr;  // just after the tag's ">"; Broken: where it stops
    std::uint64_t length = 0;
    const char* nameEnd = nullptr;
    bool closes = false;  // Broken: with a ">" before any "<", CR or LF
};

// LEN from its digits in [p, end); false when a byte there is no digit.
bool readLength(const char* p, const char* end, std::uint64_t& length) {
    length = 0;
    for (; p != end; ++p) {
        if (!isDigit(*p)) return false;
        length = addDigit(length, *p);
    }
    return true;
}

// A tag that is no field after its name and ":", from the byte `from` that broke it: it closes at
// the first ">" unless a "<", CR or LF comes first.
Tag broken(const char* from, const char* end) {
    for (const char* c = from; c != end; ++c) {
        if (*c == '>') return {Tag::Broken, c + 1, 0, nullptr, true};
        if (*c == '<' || *c == '\r' || *c == '\n') return {Tag::Broken, c, 0, nullptr, false};
    }
    return {Tag::RunsOff};
}

Tag readTag(const char* p, const char* end, bool classify) {
    const char* name = p + 1;
    // Most tags fit in 16 bytes: one load finds the end of the name and the byte after LEN.
    unsigned mask = 0;
    const char* s;
    if (end - name >= 16 && (mask = specialMask16(name)) != 0) {
        s = name + std::countr_zero(mask);
        mask &= mask - 1;
    } else {
        s = firstSpecial(name, end);
        if (s == end) return {Tag::RunsOff};
    }
    if (s == name) return {Tag::NotTag};
    if (*s == '>') return {Tag::Bare, s + 1};
    if (*s != ':') return {Tag::NotTag};
    const auto notField = [&](const char* at) {
        return classify ? broken(at, end) : Tag{Tag::NotTag};
    };
    const char* d = mask != 0 ? name + std::countr_zero(mask) : firstSpecial(s + 1, end);
    if (d == end) return {Tag::RunsOff};
    std::uint64_t length;
    if (d - s == 2 || d - s == 3) {
        // One or two digits, as almost every field has: no loop to mispredict.
        const unsigned a = static_cast<unsigned char>(s[1]) - '0';
        const unsigned b = static_cast<unsigned char>(s[2]) - '0';
        const bool two = d - s == 3;
        if (a > 9 || (two && b > 9)) return notField(s + 1);
        length = two ? a * 10 + b : a;
    } else if (d == s + 1 || !readLength(s + 1, d, length)) {
        return notField(s + 1);
    }
    if (*d == '>') return {Tag::WithLength, d + 1, length, s};
    if (*d != ':') return notField(d);
    const char* t = firstSpecial(d + 1, end);
    if (t == end) return {Tag::RunsOff};
    if (*t != '>') return notField(t);
    return {Tag::WithLength, t + 1, length, s};
}

// Whether a value of `length` bytes at `p` is printable ASCII without "<"; the bytes up to `end`
// are readable.
bool plainValue(const char* p, std::size_t length, const char* end) {
    // The usual short value: one load, the bytes past it masked off.
    if (length <= 16 && end - p >= 16) return (notPlainMask16(p) & ((1U << length) - 1)) == 0;
    std::size_t i = 0;
    for (; i + 16 <= length; i += 16)
        if (notPlainMask16(p + i) != 0) return false;
    for (; i < length; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c < 0x20 || c >= 0x7F || c == '<') return false;
    }
    return true;
}

}  // namespace

void AdifScanner::watchFields(const std::vector<std::string>& names) {
    watched_.clear();
    watchedLengths_.fill(0);
    for (auto& row : candidates_) row.fill(0);
    for (auto& row : candidatesByLast_) row.fill(0);
    shortNames_.fill({});
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string name = asciiLower(names[i]);
        if (!name.empty()) {
            const auto first = static_cast<unsigned char>(name[0]);
            watchedLengths_[first] |= lengthBit(name.size());
            if (first >= 'a' && first <= 'z') watchedLengths_[first - 32] |= lengthBit(name.size());
            if (name.size() <= kShortName) {
                const bool kept = i < kShortNames;
                if (kept) {
                    // Copied in as bytes, so that the words match those loaded from a name.
                    std::array<unsigned char, 2 * kShortName> bytes{}, mask{};
                    std::copy(name.begin(), name.end(), bytes.begin());
                    std::fill(mask.begin(), mask.begin() + static_cast<std::ptrdiff_t>(name.size()),
                              0xFF);
                    std::memcpy(shortNames_[i + 1].bytes, bytes.data(), kShortName);
                    std::memcpy(shortNames_[i + 1].mask, mask.data(), kShortName);
                }
                const auto mark = [&](auto& table, unsigned char c) {
                    const auto upper =
                        static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
                    for (const unsigned char any : {c, upper}) {
                        std::uint8_t& slot = table[any][name.size()];
                        if (slot == i + 1) continue;  // a byte with no upper case
                        slot = slot == 0 && kept ? static_cast<std::uint8_t>(i + 1) : kSeveral;
                    }
                };
                mark(candidates_, first);
                mark(candidatesByLast_, static_cast<unsigned char>(name.back()));
            }
        }
        watched_.push_back(std::move(name));
    }
}

inline std::uint8_t AdifScanner::watchedAt(const char* name, std::size_t size) const {
    if (size > kShortName) return watchedIndex(std::string_view(name, size));
    std::uint8_t candidate = candidates_[static_cast<unsigned char>(name[0])][size];
    if (candidate == kSeveral)
        candidate = candidatesByLast_[static_cast<unsigned char>(name[size - 1])][size];
    if (candidate == 0) return Marker::kUnwatched;
    if (candidate == kSeveral) return watchedIndex(std::string_view(name, size));
    // A word at a time, its letters made small and the bytes past the name masked off: no loop
    // whose end the processor must guess.
    const ShortName& wanted = shortNames_[candidate];
    std::uint64_t word;
    std::memcpy(&word, name, 8);
    bool same = (asciiLower8(word & wanted.mask[0]) ^ wanted.bytes[0]) == 0;
    if (size > 8) {
        std::memcpy(&word, name + 8, 8);
        same &= (asciiLower8(word & wanted.mask[1]) ^ wanted.bytes[1]) == 0;
    }
    return same ? static_cast<std::uint8_t>(candidate - 1) : Marker::kUnwatched;
}

std::uint8_t AdifScanner::watchedIndex(std::string_view name) const {
    if (name.empty() || !mayBeWatched(name.data(), name.size())) return Marker::kUnwatched;
    for (std::size_t i = 0; i < watched_.size(); ++i)
        if (equalIgnoringCase(name, watched_[i])) return static_cast<std::uint8_t>(i);
    return Marker::kUnwatched;
}

void AdifScanner::fieldStarts(std::int64_t tagStart, std::int64_t valueStart, std::uint64_t length,
                              std::uint8_t watched) {
    ++fieldsRead_;
    fieldStart_ = tagStart;
    valueStart_ = valueStart;
    valueEnd_ = valueStart + capped(length);
    pastEnd_ = dataEnd_ >= 0 && valueEnd_ > dataEnd_;
    if (pastEnd_) valueEnd_ = dataEnd_;
    heldAt_ = -1;
    seamSize_ = 0;
    fieldIndex_ = watched;
    fieldReported_ = everyTag_ || watched != Marker::kUnwatched;
}

void AdifScanner::fieldEnds(std::int64_t valueEnd, std::uint8_t flags, std::int64_t nextEnd) {
    valueEndRead_ = valueEnd;
    if (!fieldReported_ && (!faults_ || flags == 0)) return;
    recordStart_ = false;
    Marker& m = out_->emplace_back();
    m.kind = MarkerKind::FieldValue;
    m.field = fieldIndex_;
    m.flags = flags;
    m.start = fieldStart_;
    m.end = valueStart_;
    m.cut = valueEnd;
    m.nextEnd = nextEnd;
}

void AdifScanner::endOfFileMark(std::int64_t offset, std::int64_t fieldsBefore) {
    Marker m{MarkerKind::EndOfFileMark};
    m.start = m.end = m.cut = offset;
    m.nextEnd = fieldsBefore;
    out_->push_back(m);
}

// A value probed for a tag inside it ends at its length after all: the 0x1A bytes met in a tag
// that began inside it are outside it when they lie past its end.
void AdifScanner::probeEndsAtLength() {
    fieldEnds(valueEnd_, noTagFlag());
    for (const auto& [offset, fields] : pendingMarks_)
        if (offset >= valueEnd_) endOfFileMark(offset, fields);
    pendingMarks_.clear();
}

void AdifScanner::badTag(std::int64_t start, std::int64_t stop, bool closes) {
    if (!everyTag_ && !faults_) return;
    recordStart_ = false;
    Marker m{MarkerKind::BadTag};
    m.flags = closes ? Marker::kCloses : 0;
    m.start = start;
    m.end = stop;
    m.cut = stop;
    out_->push_back(m);
}

void AdifScanner::startStepping(std::int64_t tagStart) {
    state_ = State::Name;
    tagStart_ = tagStart;
    nameLength_ = 0;
    longName_.clear();
}

std::int64_t AdifScanner::holdFrom() const {
    if (waiting()) return markerEnd_;
    if (insideValue()) return valueStart_;
    return -1;
}

void AdifScanner::scan(std::string_view piece, std::vector<Marker>& out) {
    out_ = &out;
    rewound_ = false;
    const char* const base = piece.data();
    const char* const end = base + piece.size();
    const char* p = base;
    while (p != end) {
        switch (state_) {
            case State::Text:
                if (searchesValues()) {
                    p = scanText<true, true>(p, end, base);
                } else if (!watched_.empty()) {
                    p = scanText<false, true>(p, end, base);
                } else {
                    p = scanText<false, false>(p, end, base);
                }
                break;
            case State::Data: {
                const auto left = static_cast<std::uint64_t>(end - p);
                const auto skipped = static_cast<std::size_t>(std::min(length_, left));
                if (searchesValues()) searchSkipped(p, skipped, offset_ + (p - base));
                length_ -= skipped;
                p += skipped;
                if (length_ == 0) state_ = State::ValueEnd;
                break;
            }
            case State::ValueEnd:
                if (endsValue(*p)) {
                    rightValueEnds(valueEnd_);
                    state_ = State::Text;
                    break;
                }
                // The length is wrong: the value is read again for a tag inside it.
                state_ = State::Probe;
                if (valueStart_ < offset_) {
                    offset_ = valueStart_;
                    rewound_ = true;
                    return;
                }
                p = base + (valueStart_ - offset_);
                break;
            case State::Probe:
                p = probe(p, end, base);
                break;
            case State::Name:
            case State::Length:
            case State::Type:
            case State::Closing:
                p = stepTag(p, end, base);
                break;
            case State::AfterMarker:
            case State::AfterMarkerCR:
                p = afterMarker(p, end, base, out);
                break;
        }
    }
    offset_ += static_cast<std::int64_t>(piece.size());
}

const char* AdifScanner::tagInValue(const char* p, const char* end, const char* pieceEnd,
                                    const char*& tagEnd) const {
    for (; p != end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
        if (p == nullptr) return nullptr;
        MarkerKind kind;
        const Tag tag = readTag(p, pieceEnd, false);
        if (tag.result == Tag::RunsOff) {
            tagEnd = nullptr;
            return p;
        }
        if (tag.result == Tag::WithLength ||
            (tag.result == Tag::Bare && tag.next - p == 5 && markerName(p[1], p[2], p[3], kind))) {
            tagEnd = tag.next;
            return p;
        }
    }
    return nullptr;
}

// A value whose length was wrong, read again from `p` up to its declared end.
const char* AdifScanner::probe(const char* p, const char* end, const char* base) {
    const std::int64_t at = offset_ + (p - base);
    if (at >= valueEnd_) {
        // A tag that began inside the value broke past its end: no bytes since hold a "<".
        fieldEnds(valueEnd_, noTagFlag());
        state_ = State::Text;
        return p;
    }
    const std::int64_t left = valueEnd_ - at;
    const char* limit = left < end - p ? p + left : end;
    const char* tagEnd = nullptr;
    const char* x = tagInValue(p, limit, end, tagEnd);
    if (x == nullptr) {
        if (left > end - p) return end;  // the value goes on in the next piece
        fieldEnds(valueEnd_, noTagFlag());
        state_ = State::Text;
        return limit;
    }
    if (tagEnd == nullptr) {
        // The tag runs off the piece: it is read a byte at a time.
        startStepping(offset_ + (x - base));
        probing_ = true;
        return x + 1;
    }
    fieldEnds(offset_ + (x - base), Marker::kIntoNextTag | (pastEnd_ ? Marker::kPastEnd : 0),
              offset_ + (tagEnd - base));
    state_ = State::Text;
    return x;
}

// Text between tags. The "<" of 64 bytes are found at once, and each is read as a tag unless
// it lies in the data of the tag before. Where the next tag starts is thus known before the
// length of the one before has been worked out, and the processor reads several tags side by
// side. The usual tag, `<NAME:L>` or `<NAME:LL>` with a name of up to 32 bytes, is read here;
// any other goes to readTagAt().
template <bool kSearching, bool kWatching>
const char* AdifScanner::scanText(const char* p, const char* end, const char* base) {
    // Room for two 16-byte loads and the bytes after them at any "<" of the chunk.
    constexpr std::ptrdiff_t kSlack = 64 + 40;
    const bool watching = kWatching && (!watched_.empty() || everyTag_);
    // A check or a mending searches the values read here for an <eor>: each "<" in the last one
    // read is met below as one that lies before `p`, and bytes passed over are searched whole.
    constexpr bool searching = kSearching;
    ValueRead last{};
    const char* chunk = p;
    while (end - chunk >= 64) {
        const bool roomy = end - chunk >= kSlack;
        std::uint64_t opens = byteMask64(chunk, '<');
        while (opens != 0) {
            const char* q = chunk + std::countr_zero(opens);
            opens &= opens - 1;
            if (q < p) {
                if (searching && last.data != nullptr && last.end - q >= 5 && isRecordEnd(q))
                    recordEndInValue(last, q, base);
                continue;
            }
            if (roomy) {
                // The name's end, and the four bytes from there: ":L>" or ":LL>" in the usual tag.
                unsigned mask = nameEndMask16(q + 1);
                if (mask == 0) mask = nameEndMask16(q + 17) << 16;
                const int i = std::countr_zero(mask);
                const char* s = q + 1 + i;
                const ShortLength field = shortLengthAt(s);
                const std::uint64_t length = field.length;
                const char* const data = field.valueAt != 0 ? s + field.valueAt : nullptr;
                if (data == nullptr && i == 3 && *s == '>' &&
                    markerName(q[1], q[2], q[3], markerKind_)) {
                    markerEnd_ = offset_ + (s + 1 - base);
                    state_ = State::AfterMarker;
                    p = afterMarker(s + 1, end, base, *out_);
                    if (waiting()) return p;
                    continue;
                }
                if (data != nullptr && i != 0 && static_cast<std::ptrdiff_t>(length) < end - data &&
                    endsValue(data[length])) {
                    ++fieldsRead_;
                    if (searching) last = {q, data, data + length, false};
                    if (watching) {
                        const auto nameLength = static_cast<std::size_t>(i);
                        const std::uint8_t index = watchedAt(q + 1, nameLength);
                        // A check needs no plain field but a record's first.
                        const bool told =
                            index != Marker::kUnwatched ||
                            (everyTag_ && (recordStart_ || !plainValue(data, length, end)));
                        if (told) {
                            recordStart_ = false;
                            const std::int64_t valueAt = offset_ + (data - base);
                            out_->push_back({MarkerKind::FieldValue, false, index, 0,
                                             offset_ + (q - base), valueAt,
                                             valueAt + static_cast<std::int64_t>(length)});
                            last.told = true;
                        }
                    }
                    p = data + length;
                    continue;
                }
            }
            const char* stop = nullptr;
            last.data = nullptr;  // a value read there is searched there
            if (!readTagAt(q, end, base, p, stop)) return stop;
        }
        // The next chunk does not wait for the tags of this one: its "<" before p are passed
        // over one by one, and only data reaching past it moves it on, by a branch that the
        // processor guesses rather than waits for.
        chunk += 64;
        if (p - chunk >= 64) [[unlikely]] {
            if (searching && last.data != nullptr) searchPassedOver(last, chunk, base);
            chunk = p;
        }
    }
    if (searching && last.data != nullptr) searchPassedOver(last, chunk, base);
    for (;;) {
        p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
        if (p == nullptr) return end;
        const char* stop = nullptr;
        if (!readTagAt(p, end, base, p, stop)) return stop;
    }
}

// Reads the tag that may start at the "<" at q. Returns true with `resume` moved past the tag
// and its data, or left as it is when there is no tag; false with `stop` where the text scan
// stops, when the tag runs off the piece, its data does, it is a marker, or the scan goes on in
// another state.
bool AdifScanner::readTagAt(const char* q, const char* end, const char* base, const char*& resume,
                            const char*& stop) {
    const Tag tag = readTag(q, end, everyTag_ || faults_);
    const auto at = [&](const char* x) { return offset_ + (x - base); };
    switch (tag.result) {
        case Tag::NotTag:
            resume = q + 1;
            return true;
        case Tag::Broken:
            badTag(at(q), at(tag.next), tag.closes);
            resume = q + 1;  // no "<" lies before where it stops
            return true;
        case Tag::RunsOff:
            startStepping(at(q));
            stop = q + 1;
            return false;
        case Tag::Bare:
            if (tag.next - q == 5 && markerName(q[1], q[2], q[3], markerKind_)) {
                markerEnd_ = at(tag.next);
                state_ = State::AfterMarker;
                stop = tag.next;
                return false;
            }
            resume = tag.next;
            return true;
        case Tag::WithLength: {
            const auto nameLength = static_cast<std::size_t>(tag.nameEnd - q - 1);
            fieldStarts(at(q), at(tag.next), tag.length,
                        watchedIndex(std::string_view(q + 1, nameLength)));
            if (pastEnd_) {
                state_ = State::Probe;
                stop = tag.next;
                return false;
            }
            if (tag.length < static_cast<std::uint64_t>(end - tag.next)) {
                const char* after = tag.next + tag.length;
                if (endsValue(*after)) {
                    const char* held = searchesValues() ? recordEndIn(tag.next, after) : nullptr;
                    if (held != nullptr) {
                        fieldEnds(at(after), Marker::kHoldsRecordEnd, at(held));
                    } else {
                        fieldEnds(at(after));
                    }
                    resume = after;
                    return true;
                }
                // The length is wrong: the value is read again for a tag inside it.
                state_ = State::Probe;
                stop = tag.next;
                return false;
            }
            length_ = tag.length - static_cast<std::uint64_t>(end - tag.next);
            if (searchesValues())
                searchSkipped(tag.next, static_cast<std::size_t>(end - tag.next), at(tag.next));
            state_ = length_ > 0 ? State::Data : State::ValueEnd;
            stop = end;
            return false;
        }
    }
    return true;
}

// A tag that began in an earlier piece, or inside a value being probed, a byte at a time.
const char* AdifScanner::stepTag(const char* p, const char* end, const char* base) {
    // Where a tag inside a value being probed turns out to be none: the probe goes on.
    const auto noTag = [this, base](const char* at) {
        state_ = State::Text;
        if (!probing_) return at;
        probing_ = false;
        if (offset_ + (at - base) < valueEnd_) {
            state_ = State::Probe;
        } else {
            // Broken past the value's end.
            probeEndsAtLength();
        }
        pendingMarks_.clear();
        return at;
    };
    // A tag that is a field or a marker ends the value being probed before it.
    const auto tagRead = [this](std::int64_t after) {
        if (!probing_) return;
        probing_ = false;
        fieldEnds(tagStart_, Marker::kIntoNextTag | (pastEnd_ ? Marker::kPastEnd : 0), after);
        for (const auto& [offset, fields] : pendingMarks_) endOfFileMark(offset, fields);
        pendingMarks_.clear();
    };
    for (; p != end; ++p) {
        const char c = *p;
        const std::int64_t after = offset_ + (p + 1 - base);
        switch (state_) {
            case State::Name:
                if (!isSpecial(c)) {
                    if (nameLength_ < 3) name_[nameLength_] = c;
                    if (nameLength_ < 4) ++nameLength_;
                    if (!watched_.empty() && longName_.size() < 256) longName_ += c;
                    continue;
                }
                if (nameLength_ > 0 && c == '>') {
                    if (nameLength_ == 3 && markerName(name_[0], name_[1], name_[2], markerKind_)) {
                        tagRead(after);
                        markerEnd_ = after;
                        state_ = State::AfterMarker;
                        return p + 1;
                    }
                    return noTag(p + 1);
                }
                if (nameLength_ > 0 && c == ':') {
                    state_ = State::Length;
                    length_ = 0;
                    hasDigits_ = false;
                    continue;
                }
                return noTag(p);
            case State::Length:
                if (isDigit(c)) {
                    length_ = addDigit(length_, c);
                    hasDigits_ = true;
                    continue;
                }
                if (hasDigits_ && c == ':') {
                    state_ = State::Type;
                    continue;
                }
                [[fallthrough]];
            case State::Type:
                if (state_ == State::Type && !isSpecial(c)) continue;
                if (hasDigits_ && c == '>') {
                    tagRead(after);
                    fieldStarts(tagStart_, after, length_, watchedIndex(longName_));
                    state_ = pastEnd_ ? State::Probe : length_ > 0 ? State::Data : State::ValueEnd;
                    return p + 1;
                }
                // A name and a ":" that make no field.
                if ((!everyTag_ && !faults_) || probing_) return noTag(p);
                state_ = State::Closing;
                [[fallthrough]];
            case State::Closing:
                if (c == '>') {
                    badTag(tagStart_, after, true);
                    state_ = State::Text;
                    return p + 1;
                }
                if (c == '<' || c == '\r' || c == '\n') {
                    badTag(tagStart_, after - 1, false);
                    state_ = State::Text;
                    return p;
                }
                continue;
            default:
                return p;
        }
    }
    return end;
}

const char* AdifScanner::afterMarker(const char* p, const char* end, const char* base,
                                     std::vector<Marker>& out) {
    const auto settle = [&](std::int64_t cut, bool wholeLine) {
        // Filled in place: a Marker built aside and copied in makes the processor wait on its
        // stores.
        Marker& m = out.emplace_back();
        m.kind = markerKind_;
        m.wholeLine = wholeLine;
        m.start = markerEnd_ - 5;
        m.end = markerEnd_;
        m.cut = cut;
        m.nextEnd = fieldsRead_;
        state_ = State::Text;
        recordStart_ = true;
    };
    if (state_ == State::AfterMarker) {
        while (p != end && (*p == ' ' || *p == '\t')) ++p;
        if (p == end) return end;
        if (*p == '\r') {
            state_ = State::AfterMarkerCR;
            if (++p == end) return end;
        } else {
            const bool lineEnds = *p == '\n';
            if (lineEnds) ++p;
            settle(lineEnds ? offset_ + (p - base) : markerEnd_, lineEnds);
            return p;
        }
    }
    if (*p == '\n') ++p;
    settle(offset_ + (p - base), true);
    return p;
}

void AdifScanner::finish(std::vector<Marker>& out) {
    out_ = &out;
    std::int64_t endedInside = -1;
    if (probing_) {
        // The tag inside the value never ended.
        probing_ = false;
        probeEndsAtLength();
    } else {
        switch (state_) {
            case State::AfterMarker:
            case State::AfterMarkerCR: {
                // A final CR ends the marker's line.
                const bool afterCR = state_ == State::AfterMarkerCR;
                Marker m{markerKind_, afterCR};
                m.start = markerEnd_ - 5;
                m.end = markerEnd_;
                m.cut = afterCR ? offset_ : markerEnd_;
                m.nextEnd = fieldsRead_;
                out.push_back(m);
                break;
            }
            case State::Data:
                if (fieldReported_ || faults_) {
                    Marker m{MarkerKind::FieldValue};
                    m.field = fieldIndex_;
                    m.flags = Marker::kPastEnd;
                    m.start = fieldStart_;
                    m.end = valueStart_;
                    m.cut = valueEnd_;
                    out.push_back(m);
                }
                break;
            case State::ValueEnd:
                rightValueEnds(valueEnd_);
                break;
            case State::Probe:
                fieldEnds(valueEnd_, noTagFlag());
                break;
            case State::Name:
            case State::Length:
            case State::Type:
            case State::Closing:
                badTag(tagStart_, offset_, false);
                endedInside = tagStart_;
                break;
            case State::Text:
                break;
        }
    }
    std::vector<std::string> watched = std::move(watched_);
    const std::array<std::uint64_t, 256> lengths = watchedLengths_;
    const bool every = everyTag_;
    const bool faults = faults_, searchesFaults = searchesFaults_;
    const std::int64_t dataEnd = dataEnd_;
    *this = AdifScanner();
    dataEnd_ = dataEnd;
    watched_ = std::move(watched);
    watchedLengths_ = lengths;
    everyTag_ = every;
    faults_ = faults;
    searchesFaults_ = searchesFaults;
    endedInsideTag_ = endedInside;
}

bool AdifScanner::startsTag(std::string_view bytes) {
    if (bytes.empty() || bytes[0] != '<') return false;
    MarkerKind kind;
    const char* p = bytes.data();
    const Tag tag = readTag(p, p + bytes.size(), false);
    return tag.result == Tag::WithLength ||
           (tag.result == Tag::Bare && tag.next - p == 5 && markerName(p[1], p[2], p[3], kind));
}

void AdifScanner::recordEndInValue(ValueRead& value, const char* at, const char* base) {
    if (value.told) {
        Marker& m = out_->back();
        m.flags |= Marker::kHoldsRecordEnd;
        m.nextEnd = offset_ + (at - base);
    } else {
        recordStart_ = false;
        out_->push_back({MarkerKind::FieldValue, false, Marker::kUnwatched, Marker::kHoldsRecordEnd,
                         offset_ + (value.tag - base), offset_ + (value.data - base),
                         offset_ + (value.end - base), offset_ + (at - base)});
    }
    value.data = nullptr;
}

void AdifScanner::searchPassedOver(ValueRead& value, const char* from, const char* base) {
    // Each "<" before `from` has been met already, with the <eor> it may start.
    if (from >= value.end) return;
    const char* held = recordEndIn(std::max(value.data, from), value.end);
    if (held != nullptr) recordEndInValue(value, held, base);
}

const char* AdifScanner::recordEndIn(const char* from, const char* to) {
    for (const char* q = from; to - q >= 5; ++q) {
        q = static_cast<const char*>(std::memchr(q, '<', static_cast<std::size_t>(to - q - 4)));
        if (q == nullptr) return nullptr;
        if (isRecordEnd(q)) return q;
    }
    return nullptr;
}

void AdifScanner::rightValueEnds(std::int64_t valueEnd) {
    if (heldAt_ >= 0) {
        fieldEnds(valueEnd, Marker::kHoldsRecordEnd, heldAt_);
    } else {
        fieldEnds(valueEnd);
    }
}

void AdifScanner::searchSkipped(const char* p, std::size_t n, std::int64_t at) {
    if (n == 0 || heldAt_ >= 0) return;
    // An <eor> across the seam of two pieces starts among the last bytes kept of the one before.
    std::array<char, 8> seam{};
    const std::size_t head = std::min<std::size_t>(n, 4);
    std::memcpy(seam.data(), seam_.data(), seamSize_);
    std::memcpy(seam.data() + seamSize_, p, head);
    for (std::size_t i = 0; i < seamSize_ && i + 5 <= seamSize_ + head; ++i)
        if (isRecordEnd(seam.data() + i)) {
            heldAt_ = at - seamSize_ + static_cast<std::int64_t>(i);
            return;
        }
    if (const char* held = recordEndIn(p, p + n); held != nullptr) {
        heldAt_ = at + (held - p);
        return;
    }
    if (n >= 4) {
        std::memcpy(seam_.data(), p + n - 4, 4);
        seamSize_ = 4;
    } else {
        const std::size_t total = seamSize_ + n;
        const std::size_t keep = std::min<std::size_t>(total, 4);
        std::memcpy(seam_.data(), seam.data() + total - keep, keep);
        seamSize_ = static_cast<std::uint8_t>(keep);
    }
}

void AdifScanner::scanMarkingEndOfFile(std::string_view piece, std::vector<Marker>& out) {
    for (;;) {
        const void* found = std::memchr(piece.data(), kEndOfFileMark, piece.size());
        if (found == nullptr) return scan(piece, out);
        const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - piece.data());
        scan(piece.substr(0, at), out);
        if (rewound_) return;
        const bool inValue = insideValue();
        const bool tentative = probing_;
        const std::int64_t offset = offset_;
        scan(piece.substr(at, 1), out);
        if (rewound_) return;
        if (tentative && probing_) {
            // In a tag inside a value being probed: outside values only if the tag is one.
            pendingMarks_.push_back({offset, fieldsRead_});
        } else if (!inValue || (!insideValue() && valueEndRead_ <= offset)) {
            // Outside values, or after the value that the scan of this byte settled.
            endOfFileMark(offset, fieldsRead_);
        }
        piece.remove_prefix(at + 1);
    }
}

void AdifScanner::scanBlock(std::string_view block, std::vector<Marker>& out,
                            const ReadBack& readBack) {
    constexpr std::size_t kReadBackBytes = std::size_t{64} << 10;
    const std::int64_t blockStart = offset_;
    const std::int64_t blockEnd = blockStart + static_cast<std::int64_t>(block.size());
    scanMarkingEndOfFile(block, out);
    while (offset_ < blockEnd) {
        if (offset_ >= blockStart) {
            scanMarkingEndOfFile(block.substr(static_cast<std::size_t>(offset_ - blockStart)), out);
            continue;
        }
        readBack_.resize(kReadBackBytes);
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(
            blockStart - offset_, static_cast<std::int64_t>(kReadBackBytes)));
        const std::size_t n = readBack(offset_, readBack_.data(), want);
        if (n == 0) return;  // the reader tells the source's change
        scanMarkingEndOfFile(std::string_view(readBack_.data(), n), out);
    }
}

}  // namespace splintra

#include "AdifScanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "ByteMasks.h"

namespace splintra {

namespace {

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
    enum Result { NotTag, Bare, WithLength, RunsOff } result;
    const char* next = nullptr;  // just after the tag's ">"
    std::uint64_t length = 0;
    const char* nameEnd = nullptr;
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

Tag readTag(const char* p, const char* end) {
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
    const char* d = mask != 0 ? name + std::countr_zero(mask) : firstSpecial(s + 1, end);
    if (d == end) return {Tag::RunsOff};
    std::uint64_t length;
    if (d - s == 2 || d - s == 3) {
        // One or two digits, as almost every field has: no loop to mispredict.
        const unsigned a = static_cast<unsigned char>(s[1]) - '0';
        const unsigned b = static_cast<unsigned char>(s[2]) - '0';
        const bool two = d - s == 3;
        if (a > 9 || (two && b > 9)) return {Tag::NotTag};
        length = two ? a * 10 + b : a;
    } else if (d == s + 1 || !readLength(s + 1, d, length)) {
        return {Tag::NotTag};
    }
    if (*d == '>') return {Tag::WithLength, d + 1, length, s};
    if (*d != ':') return {Tag::NotTag};
    const char* t = firstSpecial(d + 1, end);
    if (t == end) return {Tag::RunsOff};
    if (*t != '>') return {Tag::NotTag};
    return {Tag::WithLength, t + 1, length, s};
}

}  // namespace

void AdifScanner::watchFields(const std::vector<std::string>& names) {
    watched_.clear();
    watchedLengths_.fill(0);
    for (std::string name : names) {
        for (char& c : name) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        if (!name.empty()) {
            const auto first = static_cast<unsigned char>(name[0]);
            watchedLengths_[first] |= lengthBit(name.size());
            if (first >= 'a' && first <= 'z') watchedLengths_[first - 32] |= lengthBit(name.size());
        }
        watched_.push_back(std::move(name));
    }
}

void AdifScanner::fieldRead(std::string_view name, std::int64_t valueStart, std::uint64_t length) {
    for (std::size_t i = 0; i < watched_.size(); ++i) {
        const std::string& w = watched_[i];
        if (w.size() != name.size()) continue;
        std::size_t k = 0;
        while (k < w.size() && (name[k] >= 'A' && name[k] <= 'Z' ? name[k] + 32 : name[k]) == w[k])
            ++k;
        if (k < w.size()) continue;
        const auto capped =
            static_cast<std::int64_t>(std::min<std::uint64_t>(length, std::uint64_t{1} << 62));
        out_->push_back({MarkerKind::FieldValue, valueStart, valueStart + capped, false,
                         static_cast<std::uint8_t>(i)});
        return;
    }
}

void AdifScanner::scan(std::string_view piece, std::vector<Marker>& out) {
    out_ = &out;
    const char* const base = piece.data();
    const char* const end = base + piece.size();
    const char* p = base;
    while (p != end) {
        switch (state_) {
            case State::Text:
                p = scanText(p, end, base);
                break;
            case State::Data: {
                const auto left = static_cast<std::uint64_t>(end - p);
                if (length_ >= left) {
                    length_ -= left;
                    p = end;
                } else {
                    p += length_;
                    length_ = 0;
                }
                if (length_ == 0) state_ = State::Text;
                break;
            }
            case State::Name:
            case State::Length:
            case State::Type:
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

// Text between tags. The "<" of 64 bytes are found at once, and each is read as a tag unless
// it lies in the data of the tag before. Where the next tag starts is thus known before the
// length of the one before has been worked out, and the processor reads several tags side by
// side. The usual tag, `<NAME:L>` or `<NAME:LL>` with a name of up to 32 bytes, is read here;
// any other goes to readTagAt().
const char* AdifScanner::scanText(const char* p, const char* end, const char* base) {
    // Room for two 16-byte loads and the bytes after them at any "<" of the chunk.
    constexpr std::ptrdiff_t kSlack = 64 + 40;
    const bool watching = !watched_.empty();
    const char* chunk = p;
    while (end - chunk >= 64) {
        const bool roomy = end - chunk >= kSlack;
        std::uint64_t opens = openMask64(chunk);
        while (opens != 0) {
            const char* q = chunk + std::countr_zero(opens);
            opens &= opens - 1;
            if (q < p) continue;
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
                if (data != nullptr && i != 0 && static_cast<std::ptrdiff_t>(length) < end - data) {
                    const auto nameLength = static_cast<std::size_t>(i);
                    if (watching && mayBeWatched(q + 1, nameLength))
                        fieldRead(std::string_view(q + 1, nameLength), offset_ + (data - base),
                                  length);
                    p = data + length;
                    continue;
                }
            }
            const char* stop = nullptr;
            if (!readTagAt(q, end, base, p, stop)) return stop;
        }
        // The next chunk does not wait for the tags of this one: its "<" before p are passed
        // over one by one, and only data reaching past it moves it on, by a branch that the
        // processor guesses rather than waits for.
        chunk += 64;
        if (p - chunk >= 64) [[unlikely]]
            chunk = p;
    }
    for (;;) {
        p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
        if (p == nullptr) return end;
        const char* stop = nullptr;
        if (!readTagAt(p, end, base, p, stop)) return stop;
    }
}

// Reads the tag that may start at the "<" at q. Returns true with `resume` moved past the tag
// and its data, or left as it is when there is no tag; false with `stop` where the text scan
// stops, when the tag runs off the piece, its data does, or it is a marker.
bool AdifScanner::readTagAt(const char* q, const char* end, const char* base, const char*& resume,
                            const char*& stop) {
    const Tag tag = readTag(q, end);
    switch (tag.result) {
        case Tag::NotTag:
            resume = q + 1;
            return true;
        case Tag::RunsOff:
            state_ = State::Name;
            nameLength_ = 0;
            longName_.clear();
            stop = q + 1;
            return false;
        case Tag::Bare:
            if (tag.next - q == 5 && markerName(q[1], q[2], q[3], markerKind_)) {
                markerEnd_ = offset_ + (tag.next - base);
                state_ = State::AfterMarker;
                stop = tag.next;
                return false;
            }
            resume = tag.next;
            return true;
        case Tag::WithLength:
            if (mayBeWatched(q + 1, static_cast<std::size_t>(tag.nameEnd - q - 1)))
                fieldRead(std::string_view(q + 1, static_cast<std::size_t>(tag.nameEnd - q - 1)),
                          offset_ + (tag.next - base), tag.length);
            if (tag.length < static_cast<std::uint64_t>(end - tag.next)) {
                resume = tag.next + tag.length;
                return true;
            }
            length_ = tag.length - static_cast<std::uint64_t>(end - tag.next);
            if (length_ > 0) state_ = State::Data;
            stop = end;
            return false;
    }
    return true;
}

// A tag that began in an earlier piece, a byte at a time.
const char* AdifScanner::stepTag(const char* p, const char* end, const char* base) {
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
                        markerEnd_ = after;
                        state_ = State::AfterMarker;
                    } else {
                        state_ = State::Text;
                    }
                    return p + 1;
                }
                if (nameLength_ > 0 && c == ':') {
                    state_ = State::Length;
                    length_ = 0;
                    hasDigits_ = false;
                    continue;
                }
                break;
            case State::Length:
                if (isDigit(c)) {
                    length_ = addDigit(length_, c);
                    hasDigits_ = true;
                    continue;
                }
                if (hasDigits_ && c == '>') {
                    if (!watched_.empty()) fieldRead(longName_, after, length_);
                    state_ = length_ > 0 ? State::Data : State::Text;
                    return p + 1;
                }
                if (hasDigits_ && c == ':') {
                    state_ = State::Type;
                    continue;
                }
                break;
            case State::Type:
                if (!isSpecial(c)) continue;
                if (c == '>') {
                    if (!watched_.empty()) fieldRead(longName_, after, length_);
                    state_ = length_ > 0 ? State::Data : State::Text;
                    return p + 1;
                }
                break;
            default:
                return p;
        }
        // No tag after all: the "<" was an ordinary byte, and this byte is read again as text.
        state_ = State::Text;
        return p;
    }
    return end;
}

const char* AdifScanner::afterMarker(const char* p, const char* end, const char* base,
                                     std::vector<Marker>& out) {
    if (state_ == State::AfterMarker) {
        while (p != end && (*p == ' ' || *p == '\t')) ++p;
        if (p == end) return end;
        if (*p == '\r') {
            state_ = State::AfterMarkerCR;
            if (++p == end) return end;
        } else {
            const bool lineEnds = *p == '\n';
            if (lineEnds) ++p;
            out.push_back(
                {markerKind_, markerEnd_, lineEnds ? offset_ + (p - base) : markerEnd_, lineEnds});
            state_ = State::Text;
            return p;
        }
    }
    if (*p == '\n') ++p;
    out.push_back({markerKind_, markerEnd_, offset_ + (p - base), true});
    state_ = State::Text;
    return p;
}

void AdifScanner::finish(std::vector<Marker>& out) {
    if (state_ == State::AfterMarker) out.push_back({markerKind_, markerEnd_, markerEnd_, false});
    if (state_ == State::AfterMarkerCR) out.push_back({markerKind_, markerEnd_, offset_, true});
    std::vector<std::string> watched = std::move(watched_);
    const std::array<std::uint64_t, 256> lengths = watchedLengths_;
    *this = AdifScanner();
    watched_ = std::move(watched);
    watchedLengths_ = lengths;
}

void AdifScanner::scanMarkingEndOfFile(std::string_view piece, std::vector<Marker>& out) {
    for (;;) {
        const void* found = std::memchr(piece.data(), kEndOfFileMark, piece.size());
        if (found == nullptr) return scan(piece, out);
        const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - piece.data());
        scan(piece.substr(0, at), out);
        const bool inValue = insideValue();
        const std::int64_t offset = offset_;
        scan(piece.substr(at, 1), out);
        if (!inValue) out.push_back({MarkerKind::EndOfFileMark, offset, offset, false});
        piece.remove_prefix(at + 1);
    }
}

}  // namespace splintra

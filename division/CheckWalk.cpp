#include "CheckWalk.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "AdifScanner.h"
#include "ByteMasks.h"
#include "Errors.h"
#include "FileWindow.h"
#include "InputFile.h"
#include "SameQsos.h"
#include "Texts.h"

namespace splintra {

namespace {

// A tag longer than this is taken for text; the fields' values are read past it as needed.
constexpr std::size_t kMaxTagBytes = 1024;
// How far past a value's declared end the extra bytes are counted.
constexpr std::size_t kMaxExtraBytes = 4096;
// The window's parts: with the bytes carried over and the slack, each takes 1 MiB.
constexpr std::size_t kWindowBytes = (std::size_t{1} << 20) - kMaxExtraBytes - FileWindow::kSlack;
// Of each value the record's checks read.
constexpr std::size_t kKeptBytes = 32;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool special(char c) {
    return AdifScanner::endsName(c);
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool sameName(std::string_view name, std::string_view lowerCase) {
    if (name.size() != lowerCase.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != lowerCase[i]) return false;
    }
    return true;
}

// Lines end at LF, CR LF and a CR alone, as in LogSource::lineAt.
struct LinePlace {
    std::int64_t line = 1;
    std::int64_t lineStart = 0;  // the offset of the line's first byte
    bool afterCR = false;        // the byte before was a CR

    void feed(const char* p, std::size_t n, std::int64_t offset) {
        for (std::size_t i = 0; i < n; ++i) {
            const char c = p[i];
            if (afterCR && c != '\n') {
                ++line;
                lineStart = offset + static_cast<std::int64_t>(i);
            }
            afterCR = c == '\r';
            if (c == '\n') {
                ++line;
                lineStart = offset + static_cast<std::int64_t>(i) + 1;
            }
        }
    }
    // `n` bytes from `offset` with no CR or LF among them.
    void skipPlain(std::size_t n, std::int64_t offset) {
        if (afterCR && n > 0) {
            ++line;
            lineStart = offset;
            afterCR = false;
        }
    }
    std::int64_t columnOf(std::int64_t offset) const {
        // A CR right before `offset` ends the line unless an LF follows; offset's byte is no LF
        // when it starts a tag.
        return afterCR ? 1 : offset - lineStart + 1;
    }
    std::int64_t lineOf() const { return afterCR ? line + 1 : line; }
};

// A tag as read at a "<".
struct Tag {
    enum class Shape { Text, HeaderEnd, RecordEnd, NoLength, Field, Unclosed, NotNumber };
    Shape shape = Shape::Text;
    std::string_view name;  // in the buffer readTag() was given
    std::uint64_t length = 0;
    bool tooLong = false;  // a length of more digits than any file has bytes
    std::int64_t end = 0;  // after its ">", or where an unclosed one stops
};

// The fields a record's checks read.
enum Watched { kCall, kDate, kTime, kBand, kFreq, kMode, kWatched };
constexpr std::string_view kWatchedNames[kWatched] = {"call", "qso_date", "time_on",
                                                      "band", "freq",     "mode"};

// The watched field whose name starts with a byte, in either case, or -1: no two start alike.
constexpr std::array<std::int8_t, 256> kWatchedByFirstByte = [] {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (int w = 0; w < kWatched; ++w) {
        const auto first = static_cast<unsigned char>(kWatchedNames[w][0]);
        if (table[first] >= 0) throw "two watched names start alike";
        table[first] = table[first - 32] = static_cast<std::int8_t>(w);
    }
    return table;
}();

// ASCII's small letters made capitals, 8 bytes at once: a byte's top bit marks where it lies
// from "a" to "z".
std::uint64_t capitals(std::uint64_t x) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    const std::uint64_t low7 = x & (0x7F * kOnes);
    const std::uint64_t fromA = low7 + (0x80 - 'a') * kOnes;
    const std::uint64_t pastZ = low7 + (0x80 - 'z' - 1) * kOnes;
    const std::uint64_t small = fromA & ~pastZ & ~x & (0x80 * kOnes);
    return x ^ (small >> 2);
}

// kFirstBytes[n]: a word whose first n bytes in memory are all ones, the others zero.
constexpr auto kFirstBytes = [] {
    std::array<std::uint64_t, 9> words{};
    for (std::size_t n = 0; n <= 8; ++n) {
        std::array<unsigned char, 8> bytes{};
        for (std::size_t i = 0; i < n; ++i) bytes[i] = 0xFF;
        words[n] = std::bit_cast<std::uint64_t>(bytes);
    }
    return words;
}();

// The watched names in capitals, each a word with zeros after it.
constexpr auto kWatchedWords = [] {
    std::array<std::uint64_t, kWatched> words{};
    for (int w = 0; w < kWatched; ++w) {
        std::array<unsigned char, 8> bytes{};
        for (std::size_t i = 0; i < kWatchedNames[w].size(); ++i) {
            const char c = kWatchedNames[w][i];
            bytes[i] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        }
        words[static_cast<std::size_t>(w)] = std::bit_cast<std::uint64_t>(bytes);
    }
    return words;
}();

// The watched field named by the `size` bytes at `name`, or -1. Eight bytes there are readable.
int watchedFieldAt(const char* name, std::size_t size) {
    if (size == 0 || size > 8) return -1;
    const int w = kWatchedByFirstByte[static_cast<unsigned char>(name[0])];
    if (w < 0 || size != kWatchedNames[w].size()) return -1;
    std::uint64_t word;
    std::memcpy(&word, name, 8);
    return capitals(word & kFirstBytes[size]) == kWatchedWords[static_cast<std::size_t>(w)] ? w
                                                                                            : -1;
}

// The watched field a tag names, or -1.
int watchedField(std::string_view name) {
    char bytes[8] = {};
    std::memcpy(bytes, name.data(), std::min<std::size_t>(name.size(), 8));
    return watchedFieldAt(bytes, name.size());
}

// A UTF-8 check that runs over values given in pieces.
struct Utf8State {
    int needed = 0;
    bool valid = true;
    void feed(unsigned char c) {
        if (needed > 0) {
            if ((c & 0xC0) != 0x80) valid = false;
            --needed;
            if ((c & 0xC0) == 0x80) return;
        }
        if (c < 0x80) return;
        if (c >= 0xC2 && c <= 0xDF) {
            needed = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            needed = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            needed = 3;
        } else {
            valid = false;
        }
    }
};

class Checker {
  public:
    explicit Checker(const WalkPlan& plan)
        : plan_(plan),
          size_(plan.file->size()),
          window_(*plan.file, kWindowBytes, kMaxExtraBytes) {}

    WalkResult run();

  private:
    struct Record {
        bool started = false;
        std::int64_t line = 0, column = 0;
        // The start of the record's first value of each watched field.
        std::array<std::array<char, kKeptBytes>, kWatched> kept;
        std::array<std::uint8_t, kWatched> keptSize{};
        std::array<bool, kWatched> present{};
        std::string_view value(Watched w) const { return {kept[w].data(), keptSize[w]}; }
        void append(int w, const char* p, std::size_t n) {
            const std::size_t size = keptSize[w], take = std::min(n, kKeptBytes - size);
            std::memcpy(kept[w].data() + size, p, take);
            keptSize[w] = static_cast<std::uint8_t>(size + take);
        }
    };

    // The bytes from `offset`, at least `want` of them unless the file ends first.
    std::string_view bytesAt(std::int64_t offset, std::size_t want) {
        return window_.bytesAt(offset, want);
    }
    int byteAt(std::int64_t offset) {
        const std::string_view b = bytesAt(offset, 1);
        return b.empty() ? -1 : static_cast<unsigned char>(b[0]);
    }
    void consume(std::int64_t to);  // counts the lines up to `to`, where the walk goes on
    // Goes on past a tag, which holds no line end.
    void passTag(std::int64_t end) {
        place_.skipPlain(static_cast<std::size_t>(end - at_), at_);
        at_ = end;
    }
    Tag readTag(std::int64_t at, std::string& name);
    void field(const Tag& tag, std::int64_t at);
    const char* quickField(const char* q, const char* end, std::int64_t at, LinePlace& place);
    void quickRun();
    void recordEnded(std::int64_t at);
    // A finding in the record being read (0: the header).
    void report(Finding::Kind kind, std::int64_t line, std::int64_t column, std::string_view field,
                std::string text) {
        emit(Finding{kind, line, column, currentRecord(), std::string(field), std::move(text)});
    }
    void emit(Finding finding);
    void checkRecord();
    std::int64_t currentRecord() const { return inHeader_ ? 0 : summary_.records + 1; }
    void startRecord(std::int64_t line, std::int64_t column) {
        if (record_.started || inHeader_) return;
        record_.started = true;
        record_.line = line;
        record_.column = column;
    }
    void sendWaiting(std::int64_t record);

    const WalkPlan& plan_;
    const std::int64_t size_;
    FileWindow window_;

    std::string tagName_, innerName_;
    std::int64_t at_ = 0;  // where the walk is
    LinePlace place_;      // of at_
    bool inHeader_ = true;
    // The log starts with a tag: its first fields belong to the header if an <eoh> comes
    // before any <eor>; their findings wait until then.
    bool undecided_ = false;
    std::vector<Finding> waiting_;
    Record record_;
    WalkResult result_;
    CheckSummary& summary_ = result_.summary;
    // The next seam the walk may stop at.
    std::size_t seam_ = 0;
    std::int64_t nextSeam() const {
        return seam_ < plan_.seams.size() ? plan_.seams[seam_] : size_;
    }
    bool stopsAtSeam();
};

void Checker::consume(std::int64_t to) {
    while (at_ < to) {
        const std::string_view b = bytesAt(at_, 1);
        if (b.empty()) {
            at_ = to;
            return;
        }
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(to - at_, std::ssize(b)));
        place_.feed(b.data(), n, at_);
        at_ += static_cast<std::int64_t>(n);
    }
}

Tag Checker::readTag(std::int64_t at, std::string& name) {
    Tag tag;
    const std::string_view b = bytesAt(at, kMaxTagBytes);
    std::size_t i = 1;
    while (i < b.size() && !special(b[i])) ++i;
    if (i == 1 || i == b.size() || (b[i] != '>' && b[i] != ':')) return tag;
    name.assign(b.substr(1, i - 1));
    tag.name = name;
    if (b[i] == '>') {
        tag.end = at + static_cast<std::int64_t>(i) + 1;
        tag.shape = sameName(tag.name, "eoh")   ? Tag::Shape::HeaderEnd
                    : sameName(tag.name, "eor") ? Tag::Shape::RecordEnd
                                                : Tag::Shape::NoLength;
        return tag;
    }
    std::size_t k = i + 1;
    while (k < b.size() && b[k] >= '0' && b[k] <= '9') {
        if (tag.length > (std::uint64_t{1} << 60)) tag.tooLong = true;
        tag.length = tag.length * 10 + static_cast<std::uint64_t>(b[k] - '0');
        ++k;
    }
    const bool digits = k > i + 1;
    if (digits && k < b.size() && b[k] == ':') {
        ++k;
        while (k < b.size() && !special(b[k])) ++k;
    }
    if (digits && k < b.size() && b[k] == '>') {
        tag.shape = Tag::Shape::Field;
        tag.end = at + static_cast<std::int64_t>(k) + 1;
        return tag;
    }
    // Not a field: a tag that closes later on its line has a length that is no number; one
    // that meets a line end, another "<" or the end first never closes.
    std::size_t close = k;
    while (close < b.size() && b[close] != '>' && b[close] != '<' && b[close] != '\r' &&
           b[close] != '\n')
        ++close;
    if (close < b.size() && b[close] == '>') {
        tag.shape = Tag::Shape::NotNumber;
        tag.end = at + static_cast<std::int64_t>(close) + 1;
    } else {
        tag.shape = Tag::Shape::Unclosed;
        tag.end = at + static_cast<std::int64_t>(close);
    }
    return tag;
}

void Checker::emit(Finding finding) {
    if (undecided_) {
        waiting_.push_back(std::move(finding));
        return;
    }
    const auto k = static_cast<std::size_t>(finding.kind);
    ++summary_.perKind[k];
    ++(finding.isError() ? summary_.errors : summary_.warnings);
    if (summary_.perKind[k] <= LogCheck::kMaxPerKind) plan_.tell(std::move(finding));
}

// The findings of the fields read before the first marker, as the header's or record 1's.
void Checker::sendWaiting(std::int64_t record) {
    undecided_ = false;
    std::vector<Finding> waiting = std::move(waiting_);
    waiting_.clear();
    for (Finding& f : waiting) {
        f.record = record;
        emit(std::move(f));
    }
    if (result_.firstHigh) result_.firstHigh->record = std::min(result_.firstHigh->record, record);
}

// At a seam, with no record begun: the walk from there goes on.
bool Checker::stopsAtSeam() {
    while (seam_ < plan_.seams.size() && plan_.seams[seam_] < at_) ++seam_;  // passed inside a tag
    if (seam_ == plan_.seams.size() || plan_.seams[seam_] != at_) return false;
    if (inHeader_ || undecided_ || record_.started) {
        ++seam_;
        return false;
    }
    result_.stoppedAt = static_cast<int>(seam_);
    result_.seamLine = place_.line;
    return true;
}

WalkResult Checker::run() {
    if (plan_.start > 0) {
        // Right after a line end that follows an <eor>.
        inHeader_ = false;
        at_ = plan_.start;
        place_.lineStart = plan_.start;
    } else {
        // A log whose first byte (after a byte-order mark and blanks) is "<" may have no
        // header: then its first marker is an <eor>.
        std::string_view start = bytesAt(0, kMaxTagBytes);
        if (start.starts_with(kByteOrderMark)) start.remove_prefix(kByteOrderMark.size());
        const std::size_t k = start.find_first_not_of(" \t\r\n");
        undecided_ = k != std::string_view::npos && start[k] == '<';
        inHeader_ = !undecided_;
    }
    while (at_ < size_) {
        if (plan_.cancelled && plan_.cancelled->load(std::memory_order_relaxed)) break;
        if (stopsAtSeam()) return std::move(result_);
        quickRun();
        if (at_ >= size_) break;
        if (stopsAtSeam()) return std::move(result_);
        // The text up to the next tag, or up to a seam in it.
        const std::string_view b = bytesAt(at_, 1);
        const void* lt = std::memchr(b.data(), '<', b.size());
        const std::int64_t seam = nextSeam() > at_ ? nextSeam() : size_;
        const std::int64_t textEnd =
            lt == nullptr ? at_ + std::ssize(b) : at_ + (static_cast<const char*>(lt) - b.data());
        if (lt == nullptr || seam <= textEnd) {
            consume(std::min(textEnd, seam));
            continue;
        }
        consume(textEnd);
        const std::int64_t at = at_;
        const Tag tag = readTag(at, tagName_);
        switch (tag.shape) {
            case Tag::Shape::Text:
                consume(at + 1);
                break;
            case Tag::Shape::HeaderEnd:
                if (undecided_ || inHeader_) {
                    sendWaiting(0);  // the fields so far were the header's
                    inHeader_ = false;
                    record_ = Record();
                }
                passTag(tag.end);
                break;
            case Tag::Shape::RecordEnd:
                if (undecided_) sendWaiting(1);
                if (!inHeader_) recordEnded(at);
                passTag(tag.end);
                break;
            case Tag::Shape::NoLength:
                passTag(tag.end);
                break;
            case Tag::Shape::Field:
                field(tag, at);
                break;
            case Tag::Shape::Unclosed:
            case Tag::Shape::NotNumber: {
                const std::int64_t line = place_.lineOf(), column = place_.columnOf(at);
                startRecord(line, column);
                const auto length = static_cast<std::size_t>(tag.end - at);
                const std::string written(bytesAt(at, length).substr(0, length));
                if (tag.shape == Tag::Shape::Unclosed) {
                    report(Finding::Kind::UnclosedTag, line, column, tag.name,
                           unclosedTagText(written));
                } else {
                    report(Finding::Kind::LengthNotNumber, line, column, tag.name,
                           lengthNotNumberText(written));
                }
                consume(tag.end);
                break;
            }
        }
    }
    if (undecided_) sendWaiting(1);  // no marker at all: the fields are a record's
    if (record_.started)
        report(Finding::Kind::NoRecordEnd, record_.line, record_.column, "", noRecordEndText());
    return std::move(result_);
}

// Most of a log is fields all in the window, each with a value of plain ASCII (no control byte,
// no "<") and a blank or "<" after it, and record ends: nothing to find in them but the watched
// values. Takes such a field at `q` (`at` in the file, `place` its line) at once, and returns
// where its value ends; nullptr for any other, which readTag() and field() take. The window
// holds at least kMaxTagBytes after `q`.
const char* Checker::quickField(const char* const q, const char* const end, std::int64_t at,
                                LinePlace& place) {
    const char* const name = q + 1;
    const std::uint32_t ends = nameEndMask16(name) | nameEndMask16(name + 16) << 16;
    if (ends == 0) return nullptr;
    const char* const colon = name + std::countr_zero(ends);
    if (colon == name) return nullptr;
    // ":L>" or ":LL>", as almost every field has.
    const ShortLength usual = shortLengthAt(colon);
    std::size_t length = usual.length;
    const char* close = colon + 1;  // the ">"
    if (usual.valueAt != 0) {
        close = colon + usual.valueAt - 1;
    } else {
        if (*colon != ':') return nullptr;
        // Up to 12 digits: no file in the window holds more.
        for (close = colon + 1; close - colon <= 12; ++close) {
            const unsigned digit = static_cast<unsigned char>(*close) - unsigned{'0'};
            if (digit > 9) break;
            length = length * 10 + digit;
        }
        if (close == colon + 1 || *close != '>') return nullptr;
    }
    const char* const value = close + 1;
    if (static_cast<std::size_t>(end - value) <= length) return nullptr;  // and the byte after
    for (std::size_t i = 0; i < length; i += 16) {
        unsigned odd = notPlainMask16(value + i);
        if (length - i < 16) odd &= (1u << (length - i)) - 1;
        if (odd != 0) return nullptr;
    }
    const char next = value[length];
    if (next != '<' && !blank(next)) return nullptr;
    startRecord(place.lineOf(), place.columnOf(at));
    if (!inHeader_) {
        const int watched = watchedFieldAt(name, static_cast<std::size_t>(colon - name));
        if (watched >= 0 && !record_.present[static_cast<std::size_t>(watched)]) {
            const auto w = static_cast<std::size_t>(watched);
            record_.present[w] = true;
            std::memcpy(record_.kept[w].data(), value, kKeptBytes);
            record_.keptSize[w] = static_cast<std::uint8_t>(std::min(length, kKeptBytes));
        }
    }
    place.skipPlain(1, at);  // the tag and its value hold no line end
    return value + length;
}

// Goes through the window while it holds text, plain fields and record ends, up to the first "<"
// that needs more. The "<" of 64 bytes are found at once: where the next tag starts is known
// before the tag before has been read, and the processor reads on meanwhile.
void Checker::quickRun() {
    const std::string_view b = bytesAt(at_, kMaxTagBytes);
    const char* const begin = b.data();
    const char* const end = begin + b.size();
    // Leave the window's last tag's worth to the general path, which reads on; and the text
    // that holds a seam.
    const std::int64_t base = at_;
    const char* stop = b.size() > kMaxTagBytes ? end - kMaxTagBytes : begin;
    if (const std::int64_t seam = nextSeam(); seam >= base && seam - base < stop - begin)
        stop = begin + (seam - base);
    const auto offsetOf = [&](const char* x) { return base + (x - begin); };
    LinePlace place = place_;
    const char* p = begin;  // every byte before it has been taken
    for (const char* chunk = begin; chunk < stop;) {
        std::uint64_t opens = openMask64(chunk);
        const std::uint64_t lineEnds = lineEndMask64(chunk);
        while (opens != 0) {
            const char* const q = chunk + std::countr_zero(opens);
            opens &= opens - 1;
            if (q < p) continue;  // in a value
            if (q >= stop) {
                // So are those after it.
                place_ = place;
                at_ = offsetOf(p);
                return;
            }
            // The text before the tag, mostly a blank or a line end.
            if (p >= chunk &&
                (lineEnds >> (p - chunk) & ((std::uint64_t{1} << (q - p)) - 1)) == 0) {
                place.skipPlain(static_cast<std::size_t>(q - p), offsetOf(p));
            } else {
                place.feed(p, static_cast<std::size_t>(q - p), offsetOf(p));
            }
            p = q;
            if (const char* after = quickField(q, end, offsetOf(q), place)) {
                p = after;
                continue;
            }
            // A record end, when the records have begun.
            if (!inHeader_ && !undecided_ && AdifScanner::isRecordEnd(q)) {
                place_ = place;
                recordEnded(offsetOf(q));
                place.skipPlain(5, offsetOf(q));
                p = q + 5;
                continue;
            }
            place_ = place;
            at_ = offsetOf(q);
            return;
        }
        chunk += 64;
        if (p > chunk) chunk = p;
    }
    place_ = place;
    at_ = offsetOf(p);
}

void Checker::field(const Tag& tag, std::int64_t at) {
    const std::int64_t tagLine = place_.lineOf(), tagColumn = place_.columnOf(at);
    startRecord(tagLine, tagColumn);
    passTag(tag.end);
    const std::int64_t start = tag.end;
    if (tag.tooLong || tag.length > static_cast<std::uint64_t>(size_ - start)) {
        report(Finding::Kind::LengthPastEnd, tagLine, tagColumn, tag.name,
               lengthPastEndText(tag.length));
        consume(size_);
        return;
    }
    const std::int64_t end = start + static_cast<std::int64_t>(tag.length);
    const int watched = watchedField(tag.name);
    // The record's first value of a watched field, its start, goes into the record.
    int kept = -1;
    if (watched >= 0 && !inHeader_ && !record_.present[static_cast<std::size_t>(watched)]) {
        record_.present[static_cast<std::size_t>(watched)] = true;
        record_.keptSize[static_cast<std::size_t>(watched)] = 0;
        kept = watched;
    }
    // The value: its line ends, control bytes, bytes above 127 and UTF-8 continuation bytes,
    // and the first "<" in it that starts a whole tag, where the walk may have to go back to.
    std::optional<unsigned char> control;
    bool high = false;
    Utf8State utf8;
    std::int64_t continuation = 0;
    std::int64_t tagInValue = -1;
    LinePlace placeAtTag;
    std::string innerTag;
    for (std::int64_t from = start; from < end;) {
        std::string_view b = bytesAt(from, 1);
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(end - from, std::ssize(b)));
        if (kept >= 0) record_.append(kept, b.data(), n);
        for (std::size_t k = 0; tagInValue < 0 && k < n; ++k) {
            const void* lt = std::memchr(b.data() + k, '<', n - k);
            if (lt == nullptr) break;
            k = static_cast<std::size_t>(static_cast<const char*>(lt) - b.data());
            const std::int64_t offset = from + static_cast<std::int64_t>(k);
            LinePlace here = place_;
            here.feed(b.data(), k, from);
            const Tag inner = readTag(offset, innerName_);  // may move the window
            if (inner.shape == Tag::Shape::Field || inner.shape == Tag::Shape::HeaderEnd ||
                inner.shape == Tag::Shape::RecordEnd) {
                tagInValue = offset;
                placeAtTag = here;
                const auto length = static_cast<std::size_t>(inner.end - offset);
                innerTag.assign(bytesAt(offset, length).substr(0, length));
            }
            b = bytesAt(from, n);
        }
        const char* p = b.data();
        unsigned char odd = 0;
        for (std::size_t i = 0; i < n; ++i)
            odd |= static_cast<unsigned char>(static_cast<unsigned char>(p[i] - 0x20) >= 0x5F);
        if (odd == 0) {
            place_.skipPlain(n, from);
        } else {
            place_.feed(p, n, from);
            for (std::size_t i = 0; i < n; ++i) {
                const auto c = static_cast<unsigned char>(p[i]);
                utf8.feed(c);
                if (c >= 0x80) {
                    high = true;
                    if ((c & 0xC0) == 0x80) ++continuation;
                } else if (((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) &&
                           !control) {
                    control = c;
                }
            }
        }
        from += static_cast<std::int64_t>(n);
    }
    at_ = end;
    if (high && plan_.adi) {
        ++result_.highValues;
        if (!utf8.valid || utf8.needed > 0) result_.highAllUtf8 = false;
        if (!result_.firstHigh)
            result_.firstHigh =
                Finding{Finding::Kind::BytesAbove127, tagLine, tagColumn, currentRecord(),
                        std::string(tag.name),        ""};
    }
    if (control)
        report(Finding::Kind::ControlCharacters, tagLine, tagColumn, tag.name,
               controlCharacterText(*control));

    // What follows the declared end: a blank, a "<" or the file's end is as it should be.
    const int next = byteAt(end);
    if (next >= 0 && next != '<' && !blank(static_cast<char>(next))) {
        // The bytes up to the next blank or "<": the rest of a value longer than its length.
        const std::string_view after = bytesAt(end, kMaxExtraBytes);
        std::size_t extra = 0;
        std::int64_t extraContinuation = 0;
        while (extra < after.size() && after[extra] != '<' && !blank(after[extra])) {
            if ((static_cast<unsigned char>(after[extra]) & 0xC0) == 0x80) ++extraContinuation;
            ++extra;
        }
        if (tagInValue >= 0) {
            report(Finding::Kind::LengthIntoNextTag, tagLine, tagColumn, tag.name,
                   lengthIntoNextTagText(tag.length, innerTag));
            // Go on at the tag the length took in.
            at_ = tagInValue;
            place_ = placeAtTag;
            if (kept >= 0) {
                std::uint8_t& size = record_.keptSize[static_cast<std::size_t>(kept)];
                size = static_cast<std::uint8_t>(std::min<std::int64_t>(size, tagInValue - start));
            }
        } else if (continuation + extraContinuation == static_cast<std::int64_t>(extra)) {
            report(Finding::Kind::LengthCountsCharacters, tagLine, tagColumn, tag.name,
                   lengthCountsCharactersText(tag.length));
        } else {
            report(Finding::Kind::ValueLongerThanLength, tagLine, tagColumn, tag.name,
                   valueLongerText(static_cast<std::int64_t>(extra), tag.length));
        }
    }
}

// One step of a multiplicative hash, and its last: every bit of the key then depends on every
// bit that went in, the top ones that SameQsos sorts by among them.
std::uint64_t mixed(std::uint64_t h) {
    return std::rotl(h * 0x9E3779B97F4A7C15, 31);
}
std::uint64_t finished(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCD;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53;
    return h ^ (h >> 33);
}

bool allDigits(std::string_view v) {
    return std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The decimal digits of v[from, from + count).
int number(std::string_view v, std::size_t from, std::size_t count) {
    int n = 0;
    for (std::size_t i = from; i < from + count; ++i) n = n * 10 + (v[i] - '0');
    return n;
}

bool isDate(std::string_view v) {
    if (v.size() != 8 || !allDigits(v)) return false;
    const int year = number(v, 0, 4), month = number(v, 4, 2), day = number(v, 6, 2);
    if (year < 1930 || month < 1 || month > 12 || day < 1) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool isTime(std::string_view v) {
    if ((v.size() != 4 && v.size() != 6) || !allDigits(v)) return false;
    return number(v, 0, 2) < 24 && number(v, 2, 2) < 60 && (v.size() == 4 || number(v, 4, 2) < 60);
}

void Checker::recordEnded(std::int64_t at) {
    startRecord(place_.lineOf(), place_.columnOf(at));
    checkRecord();
    ++summary_.records;
    record_.started = false;
    record_.present = {};
}

void Checker::checkRecord() {
    const Record& r = record_;
    const auto has = [&](Watched w) { return r.present[w] && r.keptSize[w] > 0; };
    std::string missing;
    const auto lack = [&](const char* name) {
        if (!missing.empty()) missing += ", ";
        missing += name;
    };
    if (!has(kCall)) lack("CALL");
    if (!has(kDate)) lack("QSO_DATE");
    if (!has(kTime)) lack("TIME_ON");
    if (!has(kBand) && !has(kFreq)) lack("BAND or FREQ");
    if (!has(kMode)) lack("MODE");
    if (!missing.empty())
        report(Finding::Kind::MissingFields, r.line, r.column, "", missingFieldsText(missing));
    if (has(kDate) && !isDate(r.value(kDate)))
        report(Finding::Kind::BadDate, r.line, r.column, "QSO_DATE",
               badDateText(std::string(r.value(kDate))));
    if (has(kTime) && !isTime(r.value(kTime)))
        report(Finding::Kind::BadTime, r.line, r.column, "TIME_ON",
               badTimeText(std::string(r.value(kTime))));
    if (!has(kCall) || !has(kDate) || !has(kTime)) return;

    // The same QSO: CALL, QSO_DATE, TIME_ON to the minute, BAND and MODE, in any letter case;
    // a field the record lacks counts as empty.
    std::uint64_t key = 0;
    const auto add = [&](Watched w, std::size_t most) {
        const std::size_t n = r.present[w] ? std::min<std::size_t>(r.keptSize[w], most) : 0;
        key = mixed(key ^ n);  // so that "AB", "C" differs from "A", "BC"
        for (std::size_t i = 0; i < n; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, r.kept[w].data() + i, 8);
            key = mixed(key ^ capitals(word & kFirstBytes[std::min<std::size_t>(8, n - i)]));
        }
    };
    add(kCall, kKeptBytes);
    add(kDate, kKeptBytes);
    add(kTime, 4);
    add(kBand, kKeptBytes);
    add(kMode, kKeptBytes);
    key = finished(key);
    result_.sameQsos.add(
        key, {r.line, static_cast<std::uint32_t>(std::min<std::int64_t>(r.column, 0xFFFFFFFF)),
              static_cast<std::uint32_t>(summary_.records + 1)});
}

}  // namespace

WalkResult walkLog(const WalkPlan& plan) {
    return Checker(plan).run();
}

}  // namespace splintra

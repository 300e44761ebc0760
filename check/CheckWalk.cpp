#include "CheckWalk.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "AdifScanner.h"
#include "Ascii.h"
#include "ByteMasks.h"
#include "LengthReading.h"
#include "LogCheck.h"
#include "LogSource.h"
#include "ReadTexts.h"
#include "Utf8.h"

namespace splintra {

namespace {

// The fields a record's rules read, as watched by the scanner.
enum Watched { kCall, kDate, kTime, kBand, kFreq, kMode, kWatched };

// Of each watched value, the bytes the date and time rules read.
constexpr std::size_t kHeadBytes = 32;
// How far past a value's declared end the extra bytes are counted.
constexpr std::int64_t kMaxExtraBytes = 4096;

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

// A hash of the first `most` bytes of a value, its letters folded, its size included so that
// "AB", "C" differs from "A", "BC": each eight bytes make a word, the last one padded with zeros.
std::uint64_t foldedHash(std::string_view v, std::size_t most) {
    const std::size_t n = std::min(v.size(), most);
    std::uint64_t h = mixed(n + 1);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, v.data() + i, 8);
        h = mixed(h ^ asciiLower8(word));
    }
    if (i == n) return h;
    // The last bytes one by one: copied in with memcpy, the word would wait on its stores.
    std::uint64_t word = 0;
    for (std::size_t k = i; k < n; ++k)
        word |= std::uint64_t{static_cast<unsigned char>(v[k])} << (8 * (k - i));
    return mixed(h ^ asciiLower8(word));
}

// What the rules read of a short value, all from one read of its first 32 bytes (which must be
// readable, whatever its size): no loop over its bytes whose end the processor must guess.
constexpr std::size_t kWide = 32;
static_assert(kWide == kHeadBytes);
// 32 bytes of 0xFF then 32 of 0: from kFirstBytes + 32 - n, the first n bytes of 32 kept.
constexpr std::array<unsigned char, 2 * kWide> kFirstBytes = [] {
    std::array<unsigned char, 2 * kWide> bytes{};
    for (std::size_t i = 0; i < kWide; ++i) bytes[i] = 0xFF;
    return bytes;
}();

// Whether any of the first n <= 32 bytes at p is no printable ASCII.
bool unprintableIn(const char* p, std::size_t n) {
    const std::uint64_t mask = unprintableMask16(p) | std::uint64_t{unprintableMask16(p + 16)}
                                                          << 16;
    return (mask & ((std::uint64_t{1} << n) - 1)) != 0;
}

// foldedHash() of the first `most` bytes of a value of n <= 32 bytes at p.
std::uint64_t foldedHashWide(const char* p, std::size_t n, std::size_t most) {
    n = std::min(n, most);
    const unsigned char* const keep = kFirstBytes.data() + kWide - n;
    std::uint64_t h = mixed(n + 1);
    for (std::size_t k = 0; 8 * k < n; ++k) {
        std::uint64_t word, kept;
        std::memcpy(&word, p + 8 * k, 8);
        std::memcpy(&kept, keep + 8 * k, 8);
        h = mixed(h ^ asciiLower8(word & kept));
    }
    return h;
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

// A UTF-8 check over a value's bytes.
struct Utf8State {
    int needed = 0;
    bool valid = true;
    void feed(unsigned char c) {
        if (needed > 0) {
            if (!isUtf8Continuation(c)) valid = false;
            --needed;
            if (isUtf8Continuation(c)) return;
        }
        if (c < 0x80) return;
        if (utf8Length(c) > 1) {
            needed = utf8Length(c) - 1;
        } else {
            valid = false;
        }
    }
};

// The length in a tag's bytes as written: its digits.
std::string_view lengthIn(std::string_view tag) {
    const std::size_t colon = tag.find(':');
    if (colon == std::string_view::npos) return {};
    std::size_t end = colon + 1;
    while (end < tag.size() && tag[end] >= '0' && tag[end] <= '9') ++end;
    return tag.substr(colon + 1, end - colon - 1);
}

}  // namespace

const std::vector<std::string>& CheckWalk::watchedFields() {
    static const std::vector<std::string> kNames = {"call", "qso_date", "time_on",
                                                    "band", "freq",     "mode"};
    return kNames;
}

CheckWalk::CheckWalk(LogSource& source, bool adi, Tell tell, ServiceCheck* service)
    : source_(source),
      service_(service),
      adi_(adi),
      tell_(std::move(tell)),
      places_(source),
      judge_(source) {
    record_.values.resize(kWatched);
}

void CheckWalk::startRecord(std::int64_t offset) {
    if (record_.started) return;
    record_.started = true;
    record_.placed = false;
    record_.start = offset;
}

void CheckWalk::report(FindingKind kind, const Place& place, std::string field, std::string text) {
    emit(Finding{kind, place.line, place.column, currentRecord(), std::move(field),
                 std::move(text)});
}

bool CheckWalk::counted(FindingKind kind) {
    const auto k = static_cast<std::size_t>(kind);
    if (undecided_) {
        if (waitingCounts_[k] < LogCheck::kMaxPerKind) return false;
        ++waitingCounts_[k];
        return true;
    }
    if (told_[k] < LogCheck::kMaxPerKind) return false;
    ++told_[k];
    ++summary_.perKind[k];
    ++(findingRule(kind).error ? summary_.errors : summary_.warnings);
    return true;
}

void CheckWalk::emit(Finding&& finding) {
    const auto k = static_cast<std::size_t>(finding.kind);
    if (undecided_) {
        if (++waitingCounts_[k] <= LogCheck::kMaxPerKind) waiting_.push_back(std::move(finding));
        return;
    }
    ++summary_.perKind[k];
    ++(finding.isError() ? summary_.errors : summary_.warnings);
    if (++told_[k] <= LogCheck::kMaxPerKind) tell_(finding);
}

// The fields read before the first marker were the header's (0) or record 1's.
void CheckWalk::decide(std::int64_t record) {
    if (!undecided_) return;
    undecided_ = false;
    std::array<std::int64_t, Finding::kKinds> kept{};
    for (Finding& f : waiting_) {
        ++kept[static_cast<std::size_t>(f.kind)];
        f.record = record;
        emit(std::move(f));
    }
    waiting_.clear();
    for (std::size_t k = 0; k < Finding::kKinds; ++k) {
        const std::int64_t uncounted = waitingCounts_[k] - kept[k];
        summary_.perKind[k] += uncounted;
        (kFindingRules[k].error ? summary_.errors : summary_.warnings) += uncounted;
    }
    if (firstHigh_ && firstHigh_->record < 0) firstHigh_->record = record;
}

void CheckWalk::markerRead(const Marker& m, const SourceBlock& block) {
    std::optional<MendedField> mended;
    judge_.take(m, block, mended);
    switch (m.kind) {
        case MarkerKind::FieldValue:
            field(m, block);
            break;
        case MarkerKind::BadTag:
            badTag(m, block);
            break;
        case MarkerKind::RecordEnd:
            sawRecordEnd_ = true;
            lastRecordEnd_ = m;
            break;
        case MarkerKind::HeaderEnd:
            sawHeaderEnd_ = true;
            break;
        case MarkerKind::EndOfFileMark:
            if (markSince_ < 0 || markSince_ < lastRecordEnd_.end) {
                markSince_ = m.start;
                markPlace_ = placeOf(m.start, block);
            }
            break;
    }
}

void CheckWalk::field(const Marker& m, const SourceBlock& block) {
    std::string tagBytes;
    const std::string_view tag = bytes(block, m.start, m.end, tagBytes);
    // Where the tag is, and its name, only when they are told or kept.
    std::optional<Place> placed;
    const auto place = [&]() -> const Place& {
        if (!placed) placed = placeOf(m.start, block);
        return *placed;
    };
    const auto name = [&] { return quotedBytes(nameIn(tag)); };
    if (!record_.started) startRecord(m.start);
    if ((m.flags & Marker::kPastEnd) != 0) {
        if (!counted(FindingKind::LengthPastEnd))
            report(FindingKind::LengthPastEnd, place(), name(),
                   findingMessage(FindingKind::LengthPastEnd, {lengthIn(tag)}));
        return;
    }
    if ((m.flags & Marker::kHoldsRecordEnd) != 0 && !counted(FindingKind::LengthHoldsRecordEnd)) {
        std::string eor;
        report(FindingKind::LengthHoldsRecordEnd, place(), name(),
               findingMessage(
                   FindingKind::LengthHoldsRecordEnd,
                   {lengthIn(tag), quotedBytes(bytes(block, m.nextEnd, m.nextEnd + 5, eor))}));
    }
    const std::string_view value = bytes(block, m.end, m.cut, scratch_);
    // Most values are short, with 32 bytes of the block from their start.
    const bool wide = value.size() <= kWide && m.end >= block.offset &&
                      m.end + static_cast<std::int64_t>(kWide) <=
                          block.offset + static_cast<std::int64_t>(block.bytes.size());

    // Control bytes, bytes above 127, and UTF-8 continuation bytes.
    bool odd = false;
    if (wide) {
        odd = unprintableIn(value.data(), value.size());
    } else {
        for (const char c : value) odd |= static_cast<unsigned char>(c - 0x20) >= 0x5F;
    }
    int control = -1;
    bool high = false;
    Utf8State utf8;
    std::int64_t continuation = 0;
    if (odd) {
        for (const char ch : value) {
            const auto c = static_cast<unsigned char>(ch);
            utf8.feed(c);
            if (c >= 0x80) {
                high = true;
                if (isUtf8Continuation(c)) ++continuation;
            } else if (((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) &&
                       control < 0) {
                control = c;
            }
        }
    }

    if (m.field < kWatched && record_.values[m.field].present && !counted(FindingKind::FieldTwice))
        report(FindingKind::FieldTwice, place(), name(),
               findingMessage(FindingKind::FieldTwice, {}));
    // The record's first value of a watched field.
    if (m.field < kWatched && !record_.values[m.field].present) {
        Value& v = record_.values[m.field];
        v.present = true;
        v.tag = m.start;
        v.size = static_cast<std::int64_t>(value.size());
        v.headSize = std::min(value.size(), kHeadBytes);
        // The same-QSO key takes TIME_ON to the minute, and no FREQ.
        const std::size_t hashed = m.field == kTime ? 4 : value.size();
        if (wide) {
            std::memcpy(v.head.data(), value.data(), kWide);
            if (m.field != kFreq) v.hash = foldedHashWide(value.data(), value.size(), hashed);
        } else {
            std::memcpy(v.head.data(), value.data(), v.headSize);
            if (m.field != kFreq) v.hash = foldedHash(value, hashed);
        }
    }
    if (high && adi_) {
        ++highValues_;
        if (!utf8.valid || utf8.needed > 0) highAllUtf8_ = false;
        if (!firstHigh_)
            firstHigh_ = Finding{FindingKind::BytesAbove127,        place().line, place().column,
                                 undecided_ ? -1 : currentRecord(), name(),       ""};
    }
    if (control >= 0) {
        static const char* const kHex = "0123456789ABCDEF";
        const std::string code = {'0', 'x', kHex[control >> 4], kHex[control & 15]};
        if (!counted(FindingKind::ControlCharacters))
            report(FindingKind::ControlCharacters, place(), name(),
                   findingMessage(FindingKind::ControlCharacters, {code}));
    }
    if ((m.flags & Marker::kIntoNextTag) != 0) {
        std::string next;
        const std::string_view inner = bytes(block, m.cut, m.nextEnd, next);
        if (!counted(FindingKind::LengthIntoNextTag))
            report(FindingKind::LengthIntoNextTag, place(), name(),
                   findingMessage(FindingKind::LengthIntoNextTag,
                                  {lengthIn(tag), quotedBytes(inner)}));
        return;
    }
    // What follows the value: a blank, a "<" or the file's end is as it should be.
    if ((m.flags & Marker::kLonger) == 0) return;
    std::string afterBytes;
    const std::string_view after =
        bytes(block, m.cut, std::min(m.cut + kMaxExtraBytes, source_.size()), afterBytes);
    if (after.empty() || AdifScanner::endsValue(after[0])) return;
    std::size_t extra = 0;
    std::int64_t extraContinuation = 0;
    while (extra < after.size() && !AdifScanner::endsValue(after[extra])) {
        if (isUtf8Continuation(static_cast<unsigned char>(after[extra]))) ++extraContinuation;
        ++extra;
    }
    if (continuation + extraContinuation == static_cast<std::int64_t>(extra)) {
        if (!counted(FindingKind::LengthCountsCharacters))
            report(FindingKind::LengthCountsCharacters, place(), name(),
                   findingMessage(FindingKind::LengthCountsCharacters, {lengthIn(tag)}));
    } else {
        const std::string bytesText = std::to_string(extra) + (extra == 1 ? " byte" : " bytes");
        if (!counted(FindingKind::ValueLongerThanLength))
            report(FindingKind::ValueLongerThanLength, place(), name(),
                   findingMessage(FindingKind::ValueLongerThanLength, {bytesText, lengthIn(tag)}));
    }
}

void CheckWalk::badTag(const Marker& m, const SourceBlock& block) {
    std::string tagBytes;
    const std::string_view tag = bytes(block, m.start, m.cut, tagBytes);
    startRecord(m.start);
    const Place place = placeOf(m.start, block);
    const TagFault fault = brokenTagFault(m, tag);
    if (!counted(fault.kind)) report(fault.kind, place, fault.field, fault.text);
}

void CheckWalk::headerEnded(std::int64_t offset, const std::string& header) {
    lastCut_ = offset;
    if (header.empty()) return;  // none: the first record has ended
    judge_.headerEnded();
    decide(0);
    record_ = Record();
    record_.values.resize(kWatched);
}

bool CheckWalk::recordEnded(std::int64_t cut, const RecordValues& values,
                            const SourceBlock& block) {
    // What a mending would do: mend the lengths of the records it keeps, and set the others aside.
    const RecordJudge::Ending ending = judge_.recordEnded(lastCut_);
    lastCut_ = cut;
    if (!ending.setAside) summary_.mendable += ending.mends;
    if (ending.fault) ++summary_.setAside;
    decide(1);  // with no header, the fields so far were the first record's
    if (!record_.started) startRecord(lastRecordEnd_.start);
    checkRecord(block);
    if (service_)
        service_->recordEnded(values, currentRecord(), recordPlace(block),
                              [this](Finding&& finding) { found(std::move(finding)); });
    ++summary_.records;
    record_.started = false;
    for (Value& v : record_.values) v.present = false;
    return true;
}

void CheckWalk::endOfFileMarkPassed(std::int64_t offset, bool recordsFollow) {
    if (recordsFollow) return;
    dataEnd_ = offset;
    report(
        FindingKind::FieldsAfterEndOfFileMark, markPlace_, "",
        findingMessage(FindingKind::FieldsAfterEndOfFileMark, {std::to_string(markPlace_.line)}));
}

RunResult CheckWalk::dataEnded(std::int64_t /*offset*/) {
    return {};
}

Place CheckWalk::placeInRecord(std::int64_t offset, const SourceBlock& block) {
    recordPlace(block);
    std::string into;
    const std::string_view b = bytes(block, record_.start, offset, into);
    LineCount lines;
    lines.feed(b.data(), b.size());
    if (lines.line('<') == 1)
        return {record_.place.line, record_.place.column + (offset - record_.start)};
    return {record_.place.line + lines.line('<') - 1, lines.column('<')};
}

void CheckWalk::checkRecord(const SourceBlock& block) {
    const Record& r = record_;
    const auto has = [&](Watched w) { return r.values[w].present && r.values[w].size > 0; };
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
        if (!counted(FindingKind::MissingFields))
            report(FindingKind::MissingFields, recordPlace(block), "",
                   findingMessage(FindingKind::MissingFields, {missing}));
    const auto wholeValue = [&](Watched w) {
        return r.values[w].size <= static_cast<std::int64_t>(kHeadBytes) ? r.values[w].headBytes()
                                                                         : std::string_view();
    };
    if (has(kDate) && !isDate(wholeValue(kDate)))
        if (!counted(FindingKind::BadDate))
            report(
                FindingKind::BadDate, placeInRecord(r.values[kDate].tag, block), "QSO_DATE",
                findingMessage(FindingKind::BadDate, {quotedBytes(r.values[kDate].headBytes())}));
    if (has(kTime) && !isTime(wholeValue(kTime)))
        if (!counted(FindingKind::BadTime))
            report(
                FindingKind::BadTime, placeInRecord(r.values[kTime].tag, block), "TIME_ON",
                findingMessage(FindingKind::BadTime, {quotedBytes(r.values[kTime].headBytes())}));
    if (!has(kCall) || !has(kDate) || !has(kTime)) return;

    // The same QSO: CALL, QSO_DATE, TIME_ON to the minute, BAND and MODE, whole and in any
    // letter case; a field the record lacks counts as empty.
    const auto hashOf = [&](Watched w) {
        return r.values[w].present ? r.values[w].hash : foldedHash({}, 0);
    };
    std::uint64_t key = mixed(hashOf(kCall));
    key = mixed(key ^ hashOf(kDate));
    key = mixed(key ^ r.values[kTime].hash);
    key = mixed(key ^ hashOf(kBand));
    key = mixed(key ^ hashOf(kMode));
    sameQsos_.add(finished(key), {r.start, static_cast<std::uint32_t>(summary_.records + 1)});
}

CheckSummary CheckWalk::finish(const std::optional<Refusal>& refusal,
                               const SourceBlock& lastBlock) {
    // A log the division takes has records; one it refuses has none, and says why.
    decide(0);
    if (!refusal && record_.started && (dataEnd_ < 0 || record_.start < dataEnd_)) {
        if (!counted(FindingKind::NoRecordEnd))
            report(FindingKind::NoRecordEnd, recordPlace(lastBlock), "",
                   findingMessage(FindingKind::NoRecordEnd, {}));
        if (!judge_.tailGoesWithRecordBefore(lastCut_)) ++summary_.setAside;
    }
    if (refusal) {
        // What the division would say, and why.
        std::string first;
        std::string ignored;
        first = bytes(lastBlock, 0, std::min<std::int64_t>(source_.size(), 2), ignored);
        Place place{1, 1};
        std::string why;
        if (source_.size() == 0) {
            why = "the file is empty";
        } else if (first == "\xFF\xFE" || first == "\xFE\xFF" ||
                   (first.size() == 2 && (first[0] == '\0' || first[1] == '\0'))) {
            why = "UTF-16 is not an encoding ADIF's .adi files use";
        } else if (lastBlock.endedInsideTag >= 0) {
            place = placeOf(lastBlock.endedInsideTag, lastBlock);
            std::string tail;
            why = "the file ends inside the tag " +
                  quotedBytes(bytes(lastBlock, lastBlock.endedInsideTag, source_.size(), tail));
        } else if (!sawHeaderEnd_ && !sawRecordEnd_) {
            why = "it holds no <EOH> and no <EOR>";
        } else if (sawHeaderEnd_ && refusal->kind == Refusal::Kind::NoRecords) {
            why = "it holds a header and no record";
        } else if (sawHeaderEnd_) {
            why = "its header is longer than 16 MiB";
        } else {
            why = "it does not start with a tag, so its header needs an <EOH>";
        }
        // A log that is none has no records: the finding is the header's.
        if (!counted(FindingKind::NotALog))
            emit(Finding{
                FindingKind::NotALog, place.line, place.column, 0, "",
                findingMessage(
                    FindingKind::NotALog,
                    {refusal->kind == Refusal::Kind::NoHeaderEnd ? kNoHeaderEndText : refusal->text,
                     why})});
    }
    // Only the repeats that can still be told are listed; the others are counted.
    std::int64_t repeats = 0;
    const auto k = static_cast<std::size_t>(FindingKind::SameQso);
    const auto room =
        static_cast<std::size_t>(std::max<std::int64_t>(LogCheck::kMaxPerKind - told_[k], 0));
    const std::vector<SameQsos::Repeat> listed = sameQsos_.repeats(room, &repeats);
    // Their lines are counted again from the log's start: they lie before what was counted.
    PlaceCounter places(source_);
    for (const SameQsos::Repeat& r : listed) {
        const Place place = places.placeOf(r.place.offset, lastBlock);
        emit(Finding{FindingKind::SameQso, place.line, place.column, r.place.record, "",
                     findingMessage(FindingKind::SameQso, {std::to_string(r.first)})});
    }
    for (std::int64_t i = std::ssize(listed); i < repeats; ++i) counted(FindingKind::SameQso);
    if (service_ && !refusal)
        service_->finish([this](Finding&& finding) { found(std::move(finding)); });
    if (firstHigh_) {
        firstHigh_->text = findingMessage(
            FindingKind::BytesAbove127,
            {std::to_string(highValues_) + (highValues_ == 1 ? " value holds" : " values hold"),
             highAllUtf8_ ? "all are valid UTF-8" : "not all are valid UTF-8"});
        if (firstHigh_->record < 0) firstHigh_->record = 0;
        emit(std::move(*firstHigh_));
    }
    return summary_;
}

}  // namespace splintra

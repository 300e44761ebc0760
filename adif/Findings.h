#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace splintra {

/// What kind of place a finding is.
enum class FindingKind : std::uint8_t {
    NotALog,
    LengthPastEnd,
    LengthIntoNextTag,
    NoRecordEnd,
    UnclosedTag,
    LengthNotNumber,
    ValueLongerThanLength,
    LengthCountsCharacters,
    ControlCharacters,
    MissingFields,
    BadDate,
    BadTime,
    SameQso,
    BytesAbove127,
    FieldsAfterEndOfFileMark,
    FieldTwice,
    LengthHoldsRecordEnd,
    ServiceRefuses,
    ShortActivation,
    ServiceSameQso,
};

/// One row of the rules' table: what a kind of finding is, and how it reads.
struct FindingRule {
    FindingKind kind;
    /// Errors make a reader take the wrong bytes for a field, or lose a record; warnings mark
    /// what log services may refuse.
    bool error;
    /// What a finding of the kind is, in the line that counts those not told.
    const char* summary;
    /// Its message, each "{}" taken by the next of the finding's words.
    const char* message;
};

/// Every kind of finding, in the order of FindingKind.
inline constexpr FindingRule kFindingRules[] = {
    {FindingKind::NotALog, true, "the file is no ADIF log", "{}: {}"},
    {FindingKind::LengthPastEnd, true, "a length runs past the end of the file",
     "the length {} runs past the end of the file"},
    {FindingKind::LengthIntoNextTag, true, "a length ends inside the next tag",
     "the length {} ends inside the next tag {}"},
    {FindingKind::NoRecordEnd, true, "fields without an <eor>",
     "the log ends after these fields without an <eor>"},
    {FindingKind::UnclosedTag, true, "a tag never closes", "the tag {} never closes"},
    {FindingKind::LengthNotNumber, true, "a length is not a number",
     "the length in {} is not a number"},
    {FindingKind::ValueLongerThanLength, false, "a value is longer than its length",
     "the value is {} longer than its length {}"},
    {FindingKind::LengthCountsCharacters, false, "a length counts characters, not bytes",
     "the length {} counts characters, not bytes"},
    {FindingKind::ControlCharacters, false, "a value holds a control character",
     "the value holds a control character ({})"},
    {FindingKind::MissingFields, false, "a record lacks fields that log services need",
     "no {}: log services need CALL, QSO_DATE, TIME_ON, BAND or FREQ, MODE"},
    {FindingKind::BadDate, false, "QSO_DATE is not a date", "\"{}\" is not a date YYYYMMDD"},
    {FindingKind::BadTime, false, "TIME_ON is not a time", "\"{}\" is not a time HHMM or HHMMSS"},
    {FindingKind::SameQso, false, "the same QSO twice",
     "the same QSO as record {}: CALL, QSO_DATE, TIME_ON, BAND and MODE"},
    {FindingKind::BytesAbove127, false, "bytes above 127",
     "{} bytes above 127, which ADIF's .adi files do not allow; {}; the first is here"},
    {FindingKind::FieldsAfterEndOfFileMark, false,
     "fields after an end-of-file mark are not divided",
     "the bytes after the end-of-file mark (0x1A) on line {} are not divided"},
    {FindingKind::FieldTwice, false, "a field is given twice in one record",
     "the field is given twice in one record: a reader keeps one, or two QSOs ran together"},
    {FindingKind::LengthHoldsRecordEnd, true, "a length takes in a record end",
     "the length {} takes in the record end {}: two QSOs may have run together"},
    {FindingKind::ServiceRefuses, true, "a QSO the service refuses", "{}"},
    {FindingKind::ShortActivation, false, "a park's day with fewer than 10 QSOs", "{}"},
    {FindingKind::ServiceSameQso, false, "a QSO the service takes for an earlier one", "{}"},
};

/// The row of a kind.
constexpr const FindingRule& findingRule(FindingKind kind) {
    return kFindingRules[static_cast<std::size_t>(kind)];
}

static_assert(
    [] {
        for (std::size_t k = 0; k < std::size(kFindingRules); ++k)
            if (static_cast<std::size_t>(kFindingRules[k].kind) != k) return false;
        return true;
    }(),
    "the rules' rows follow FindingKind");

/// One place where a log breaks the ADIF rules, or holds what log services may refuse.
struct Finding {
    using Kind = FindingKind;
    static constexpr std::size_t kKinds = std::size(kFindingRules);

    Kind kind;
    std::int64_t line = 0;    ///< from 1
    std::int64_t column = 0;  ///< from 1, in bytes: the "<" of the field's tag, or of the
                              ///< record's first tag for a finding about a whole record
    std::int64_t record = 0;  ///< from 1; 0 for the header
    std::string field;        ///< the field's name as written (control bytes escaped), or ""
    std::string text;         ///< what is wrong, in words

    static bool isError(Kind kind) { return findingRule(kind).error; }
    bool isError() const { return isError(kind); }
};

/// What a check found, counted.
struct CheckSummary {
    std::int64_t records = 0;
    std::int64_t errors = 0;
    std::int64_t warnings = 0;
    /// Findings of each kind, including those not told (see LogCheck::kMaxPerKind).
    std::array<std::int64_t, Finding::kKinds> perKind{};
    /// The records' lengths that --repair would mend (see readLength).
    std::int64_t mendable = 0;
    /// The records that --repair would set aside, each once (see RecordJudge); their lengths are
    /// not among those it would mend.
    std::int64_t setAside = 0;

    bool operator==(const CheckSummary&) const = default;
};

/// The message of a finding of `kind`, with `words` in its places.
std::string findingMessage(FindingKind kind, std::initializer_list<std::string_view> words);
/// Bytes of the log as a finding quotes them: each control byte (below 32, and 127) written as
/// \r, \n, \t or \xNN, a backslash as \\, and no more than `most` bytes, then "...".
std::string quotedBytes(std::string_view bytes, std::size_t most = 64);
/// "LOG.adi:12:1: error: record 3: CALL: the length ..."; "header" for record 0.
std::string findingText(const std::string& fileName, const Finding& finding);
/// "LOG.adi: 250 more warnings of this kind: a value is longer than its length".
std::string moreFindingsText(const std::string& fileName, Finding::Kind kind, std::int64_t more);
/// "1000 records checked: 2 errors, 5 warnings".
std::string checkSummaryText(const CheckSummary& summary);

}  // namespace splintra

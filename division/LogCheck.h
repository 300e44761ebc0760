#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace splintra {

/// One place where a log breaks the ADIF rules, or holds what log services may refuse.
struct Finding {
    enum class Kind {
        // Errors: what makes a reader take the wrong bytes for a field, or lose a record.
        LengthPastEnd,
        LengthIntoNextTag,
        NoRecordEnd,
        UnclosedTag,
        LengthNotNumber,
        // Warnings.
        ValueLongerThanLength,
        LengthCountsCharacters,
        ControlCharacters,
        MissingFields,
        BadDate,
        BadTime,
        SameQso,
        BytesAbove127,
    };
    static constexpr std::size_t kKinds = 13;

    Kind kind;
    std::int64_t line = 0;    ///< from 1
    std::int64_t column = 0;  ///< from 1, in bytes: the "<" of the field's tag, or of the
                              ///< record's first tag for a finding about a whole record
    std::int64_t record = 0;  ///< from 1; 0 for the header
    std::string field;        ///< the field's name as written, "" for none
    std::string text;         ///< what is wrong, in words

    static bool isError(Kind kind) { return kind <= Kind::LengthNotNumber; }
    bool isError() const { return isError(kind); }
};

/// What a check found, counted.
struct CheckSummary {
    std::int64_t records = 0;
    std::int64_t errors = 0;
    std::int64_t warnings = 0;
    /// Findings of each kind, including those not told (see LogCheck::kMaxPerKind).
    std::array<std::int64_t, Finding::kKinds> perKind{};

    bool operator==(const CheckSummary&) const = default;
};

/// Reads a whole log and tells where it breaks the ADIF rules. Writes nothing; its memory stays
/// bounded, except for a few bytes a record to find the same QSO twice.
class LogCheck {
  public:
    /// Only this many findings of one kind are told; the rest are only counted.
    static constexpr std::int64_t kMaxPerKind = 100;

    /// How a large log is divided between threads, each of which walks its part: into up to
    /// `count` parts (0: one for each processor, up to 8) of at least `minBytes`. The findings
    /// are the same however it is divided.
    struct Parts {
        int count = 0;
        std::int64_t minBytes = std::int64_t{8} << 20;
    };

    using Sink = std::function<void(const Finding&)>;
    /// Checks the log at `path`, telling `found` of each finding, in the log's order: a field's
    /// where its tag is, a whole record's after its fields', those of the same QSO twice after
    /// every other, and last the bytes above 127 (once for the whole log, in a file named .adi
    /// or .adif). Throws Error when the file cannot be read, and Error::Kind::
    /// CheckedSourceChanged when it shrinks meanwhile.
    static CheckSummary run(const std::string& path, const Sink& found);
    static CheckSummary run(const std::string& path, const Sink& found, const Parts& parts);
};

}  // namespace splintra

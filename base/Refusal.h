#pragma once

#include <cstdint>
#include <string>

namespace splintra {

/// Why a run cannot go on: an expected condition, found before any output is made, with the
/// words the user reads. Returned, never thrown, from where it is found to the front ends, which
/// tell it through RunHost::refused(). A failed file operation is an Error instead.
struct Refusal {
    enum class Kind : std::uint8_t {
        NoSource,             ///< no source file named
        SourceWithoutFolder,  ///< the source is in no folder and no output folder is named
        SourceIsOutput,       ///< an output would replace the source
        AnotherRun,           ///< another run is writing into the output folder
        NoHeaderEnd,          ///< the log is no ADIF: no <eoh> where one must be
        NoRecords,            ///< no record after the header, or every one set aside
        HeaderOverLimit,      ///< the header alone is over the byte limit
        GroupNamesClash,      ///< two groups' names differ only in letter case
        TooManyRecords,       ///< more records or files than a grouped run can count
        BadGroupKey,          ///< a group key that is no list of field names
    };
    Kind kind;
    std::string text;
};

}  // namespace splintra

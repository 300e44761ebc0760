#pragma once

#include <cstdint>
#include <string>

namespace splintra {

// What reading a log tells the user, whatever the run does with it.

inline constexpr const char* kNoHeaderEndText = "<EOH> not found - no valid ADIF file!";
inline constexpr const char* kNoRecordsText = "No QSO records after <EOH> - nothing to divide!";
/// The refusal of a file that is no ADIF log: "notes.txt: <EOH> not found - no valid ADIF file!".
std::string noHeaderEndText(const std::string& path);

/// The warning for a 0x1A byte outside field values, on line `line` of the source, that records
/// follow: it ends no data.
std::string endOfFileMarkText(const std::string& fileName, std::int64_t line);
/// The warning for a 0x1A byte outside field values, on line `line`, that fields but no records
/// follow: the data ends there, without them.
std::string fieldsAfterEndOfFileMarkText(const std::string& fileName, std::int64_t line);
/// The same, as a check of the log tells it.
std::string fieldsAfterEndOfFileMarkText(std::int64_t line);
/// "LOG.adi ends inside the tag <CAL: the log may be cut short".
std::string endsInsideTagText(const std::string& fileName, const std::string& tag);

}  // namespace splintra

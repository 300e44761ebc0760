#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace splintra {

struct GroupReport;
struct RepairReport;
enum class FailureKind;

// Every sentence of the core that a user reads. The window's own are in window/WindowTexts.h.

inline constexpr const char* kNoSourceText = "No source file set!";
inline constexpr const char* kNoHeaderEndText = "<EOH> not found - no valid ADIF file!";
inline constexpr const char* kNoRecordsText = "No QSO records after <EOH> - nothing to divide!";
inline constexpr const char* kSummaryCaption = "Information";

/// The summary shown after a run that made `files` files.
std::string summaryText(std::int64_t files);
/// The summary of a dry run that planned `files` files.
std::string plannedSummaryText(std::int64_t files);
/// What --repair did: "Mended 12 lengths in 9 QSOs; 2 QSOs set aside in LOG_rejected.adi".
std::string repairSummaryText(const RepairReport& report);
/// The check's last line when lengths can be mended: "12 lengths can be mended with --repair".
std::string mendableLengthsText(std::int64_t lengths);
/// A line for each group, by name: "  2023: 3 files, 2500 records".
std::string groupLinesText(std::vector<GroupReport> groups);
/// "2 older files from an earlier run remain:", then each file's whole name on a line of its own,
/// indented: "\n  LOG_4.adi\n  LOG_2024_7.adi"; for one file "1 older file ... remains:".
std::string olderFilesText(const std::vector<std::string>& paths);
/// What Remove older files says of the files it left, changed or gone since they were listed:
/// "1 older file changed after it was listed and was not removed:" and the names, as above.
std::string changedOlderFilesText(const std::vector<std::string>& paths);

/// The refusal when the source, links followed, is a file that the run would write.
std::string sourceIsOutputText(const std::string& path);
/// The refusal when another run is writing into `folder`: "Another run is dividing into out".
std::string anotherRunText(const std::string& folder);
/// The refusal when the header alone is more than the byte limit of every file.
std::string headerOverLimitText(std::int64_t headerBytes, std::int64_t limit);
/// "LOG.adi ends inside the tag <CAL: the log may be cut short".
std::string endsInsideTagText(const std::string& fileName, const std::string& tag);

/// The refusal when the source, reached through /dev or /proc, is no file in a folder and no
/// output folder is given.
std::string sourceWithoutFolderText(const std::string& path);
/// The refusal when two groups' files would differ only in letter case, which many file
/// systems do not tell apart.
std::string groupNamesClashText(const std::string& one, const std::string& other);
/// The failure when a grouped run has more records or files than it can count.
std::string tooManyRecordsText();

/// The warning for a 0x1A byte outside field values, on line `line` of the source, that records
/// follow: it ends no data.
std::string endOfFileMarkText(const std::string& fileName, std::int64_t line);
/// The warning for a 0x1A byte outside field values, on line `line`, that fields but no records
/// follow: the data ends there, without them.
std::string fieldsAfterEndOfFileMarkText(const std::string& fileName, std::int64_t line);
/// The same, as a check of the log tells it.
std::string fieldsAfterEndOfFileMarkText(std::int64_t line);
/// The warning for a file that holds a single record over the byte limit.
std::string oversizedRecordText(const std::string& fileName, std::int64_t recordBytes,
                                std::int64_t limit);
/// The warning, after the first few, for the `more` further files of one record over the limit.
std::string moreOversizedRecordsText(std::int64_t more, std::int64_t limit);

/// What is wrong with a group key.
std::string emptyKeyNameText();
std::string noSuchFieldText(const std::string& name);
std::string fieldNamedTwiceText(const std::string& name);
std::string tooManyKeyNamesText();

/// The short text of a failed file operation: "File not found", "File access denied", "I/O
/// error 28" (with the system's code).
std::string ioErrorText(FailureKind kind, int code);
/// "Cannot open file <path>".
std::string cannotOpenText(const std::string& path);
/// "<path> changed while it was being divided".
std::string sourceChangedText(const std::string& path);
/// "<path> changed while it was being checked".
std::string checkedSourceChangedText(const std::string& path);
/// "<path> is a symbolic link that points nowhere".
std::string danglingLinkText(const std::string& path);
/// The reason for a source that is no regular file: a FIFO, a device.
std::string notRegularFileText();
/// The lines below a failure's text: "/logs is a folder.", "/logs/A.adi is no regular file.",
/// "/logs: Permission denied (the folder is read-only)", "/logs/A.adi: No such file".
std::string isFolderText(const std::string& path);
std::string isNoRegularFileText(const std::string& path);
std::string readOnlyFolderText(const std::string& folder, const std::string& reason);
std::string pathReasonText(const std::string& path, const std::string& reason);

}  // namespace splintra

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace splintra {

struct FaultCount;
struct GroupReport;
struct RepairReport;

// Every sentence of the core that a user reads. The window's own are in window/WindowTexts.h.

inline constexpr const char* kNoSourceText = "No source file set!";
inline constexpr const char* kSummaryCaption = "Information";

/// The summary shown after a run that made `files` files.
std::string summaryText(std::int64_t files);
/// The summary of a dry run that planned `files` files.
std::string plannedSummaryText(std::int64_t files);
/// What --repair did: "Mended 12 lengths in 9 QSOs; 2 QSOs set aside in LOG_rejected.adi"; in a
/// dry run, what it would do: "Would mend 12 lengths in 9 QSOs; would set aside 2 QSOs in
/// LOG_rejected.adi".
std::string repairSummaryText(const RepairReport& report, bool dryRun = false);
/// What a division that does not mend met, with the words for the mending and the check:
/// "836 lengths count characters and 2 QSOs are broken: --repair mends the lengths and sets the
/// broken QSOs aside; --check lists them"; "" when it met nothing.
std::string faultsText(const FaultCount& faults, const std::string& repairName,
                       const std::string& checkName);
/// A line for each group, by name: "  2023: 3 files, 2500 QSOs".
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

/// The refusal when the source, reached through /dev or /proc, is no file in a folder and no
/// output folder is given.
std::string sourceWithoutFolderText(const std::string& path);
/// The refusal when two groups' files would differ only in letter case, which many file
/// systems do not tell apart.
std::string groupNamesClashText(const std::string& one, const std::string& other);
/// The failure when a grouped run has more records or files than it can count.
std::string tooManyRecordsText();

/// The warning for a file that holds a single record over the byte limit.
std::string oversizedRecordText(const std::string& fileName, std::int64_t recordBytes,
                                std::int64_t limit);
/// The warning, after the first few, for the `more` further files of one record over the limit.
std::string moreOversizedRecordsText(std::int64_t more, std::int64_t limit);

/// The QSOs --since left out: "3 QSOs are before the --since date and are in no file".
std::string beforeSinceText(std::int64_t qsos);
/// Why a run for a service, or from a date, has no QSO to write: "No QSO goes into a file: 3
/// QSOs have no park of their own, 2 QSOs are before the --since date, 1 QSO is refused".
std::string noneKeptText(std::int64_t beforeSince, std::int64_t noPark, std::int64_t setAside);
/// The QSOs with no park of their own, in a run for POTA or WWFF.
std::string noParkText(std::int64_t qsos);

/// The warning for a field of a group key that no QSO has: "no QSO has the field GRIDSQARE:
/// every QSO went into the group _none" when no QSO has any field of the key.
std::string noQsoHasFieldText(const std::string& field, bool noneOfTheKey);

/// What is wrong with a group key.
std::string emptyKeyNameText();
std::string noSuchFieldText(const std::string& name);
std::string fieldNamedTwiceText(const std::string& name);
std::string tooManyKeyNamesText();

}  // namespace splintra

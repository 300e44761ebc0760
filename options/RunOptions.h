#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "DivisionOptions.h"

namespace splintra {

// A run's options, described once: the tool builds its command line from these rows and the
// window takes its captions and its reading of the panel from them. A new option is a row here,
// its control in the window's form, and its effect in the core.

/// Every option of a run, in the order of the rows.
enum class Option : std::uint8_t {
    Records,
    MaxBytes,
    GroupBy,
    Service,
    Since,
    OutputFolder,
    DryRun,
    Repair,
    Check,
    Quiet,
};

/// The kinds of run, as bits of OptionRow::runs: the runs that take an option.
enum RunKind : unsigned {
    kDivideRun = 1,  ///< a division that writes its files
    kDryRun = 2,     ///< a division that writes nothing and tells what it would write
    kRepairRun = 4,  ///< a division that mends, in either form
    kCheckRun = 8,   ///< a check of the log, which divides nothing
};
inline constexpr unsigned kDivisionRuns = kDivideRun | kDryRun | kRepairRun;

/// The rules of an option's values, checked here once for the tool and the window.
namespace option_values {
/// Why `text` is not a value of the option: "" when no more is to be said than that it is none;
/// nothing when it is one.
using Problem = std::optional<std::string> (*)(const std::string& text);
std::optional<std::string> recordsProblem(const std::string& text);
std::optional<std::string> sizeProblem(const std::string& text);
std::optional<std::string> groupKeyProblem(const std::string& text);
std::optional<std::string> folderProblem(const std::string& text);
std::optional<std::string> serviceProblem(const std::string& text);
std::optional<std::string> sinceProblem(const std::string& text);
/// The effect of a value the option takes on a division.
using Apply = void (*)(const std::string& text, DivisionOptions& options);
void applyRecords(const std::string& text, DivisionOptions& options);
void applySize(const std::string& text, DivisionOptions& options);
void applyGroupKey(const std::string& text, DivisionOptions& options);
void applyFolder(const std::string& text, DivisionOptions& options);
void applyService(const std::string& text, DivisionOptions& options);
void applySince(const std::string& text, DivisionOptions& options);
void applyDryRun(const std::string& text, DivisionOptions& options);
void applyRepair(const std::string& text, DivisionOptions& options);
}  // namespace option_values

/// One option.
struct OptionRow {
    Option option;
    const char* flags;      ///< the tool's names for it, as CLI11 takes them: "-n,--records"
    const char* valueName;  ///< the tool's name for its value, "N"; nullptr for a flag
    const char* help;       ///< the tool's help for it
    const char* caption;    ///< the words of its control in the window; nullptr without one
    unsigned runs;          ///< the runs that take it, as RunKind bits
    const char* refusedAs;  ///< the tool's words before a value it does not take
    option_values::Problem problem;  ///< nullptr for a flag
    option_values::Apply apply;      ///< nullptr where only the front ends act on it
};

inline constexpr OptionRow kOptionRows[] = {
    {Option::Records, "-n,--records", "N",
     "QSO records per file, 1000 unless given: decimal with an optional sign, or hex after $, x, "
     "X, 0x or 0X; 0 or less means no record limit",
     "QSOs' Number in one file", kDivisionRuns,
     "not a whole number: ", option_values::recordsProblem, option_values::applyRecords},
    {Option::MaxBytes, "-C,--max-bytes", "SIZE",
     "Bytes per file at most, header included: a number with K, M or G (powers of 1024) or KB, MB "
     "or GB (powers of 1000), in any letter case; without -n, no record limit",
     "Max. file size:", kDivisionRuns, "not a size: ", option_values::sizeProblem,
     option_values::applySize},
    {Option::GroupBy, "--by", "KEY",
     "A series of files per group: fields separated by commas, such as band or "
     "station_callsign,my_gridsquare, where year and month are those of QSO_DATE",
     "Separate files by:", kDivisionRuns, "not a key: ", option_values::groupKeyProblem,
     option_values::applyGroupKey},
    {Option::Service, "--for", "SERVICE",
     "Make the files a log service takes: pota or wwff (a file per activator, park and UTC day, "
     "an n-fer in each park's file), lotw (a series per station call and location), qrz, "
     "clublog, eqsl or web (a series per station call; eqsl at most 1000 QSOs a file, web 1000 "
     "QSOs and 2,000,000 bytes); the QSOs it refuses are set aside in BASE_rejected.adi",
     "For:", kDivisionRuns | kCheckRun, "not a service: ", option_values::serviceProblem,
     option_values::applyService},
    {Option::Since, "--since", "DATE",
     "Only the QSOs from DATE on (UTC): YYYYMMDD or YYYY-MM-DD, with an optional HHMM",
     "Since:", kDivisionRuns | kCheckRun, "not a date: ", option_values::sinceProblem,
     option_values::applySince},
    {Option::OutputFolder, "-o,--output-dir", "DIR",
     "Write the files into DIR, created when missing, instead of beside SOURCE", "Output folder:",
     kDivisionRuns, "no folder named", option_values::folderProblem, option_values::applyFolder},
    {Option::DryRun, "--dry-run", nullptr,
     "Write nothing; print each file that would be written, with its records, bytes and earliest "
     "and latest QSO_DATE",
     "Preview", kDryRun, nullptr, nullptr, option_values::applyDryRun},
    {Option::Repair, "--repair", nullptr,
     "Mend the lengths that count characters (UTF-8, or GBK and Big5) or line ends as CR LF, "
     "keeping every other byte; set records that no reading explains aside, byte for byte, in "
     "BASE_rejected.adi, each told on stderr",
     "&Repair lengths, set broken QSOs aside", kRepairRun, nullptr, nullptr,
     option_values::applyRepair},
    {Option::Check, "--check", nullptr,
     "Divide nothing: read the whole log and print where it breaks the ADIF rules, one line per "
     "finding (FILE:LINE:COLUMN: error|warning: record R: what is wrong), then the counts",
     "Check", kCheckRun, nullptr, nullptr, nullptr},
    {Option::Quiet, "-q,--quiet", nullptr,
     "Print errors only: no summary, progress or warnings; with --check, only the counts", nullptr,
     kDivisionRuns | kCheckRun, nullptr, nullptr, nullptr},
};

static_assert(
    [] {
        for (std::size_t k = 0; k < std::size(kOptionRows); ++k)
            if (static_cast<std::size_t>(kOptionRows[k].option) != k) return false;
        return true;
    }(),
    "the rows follow Option");

/// The row of an option.
constexpr const OptionRow& optionRow(Option option) {
    return kOptionRows[static_cast<std::size_t>(option)];
}

/// Why options given together cannot go together: "" when they can. `given` tells whether an
/// option is given, `value` the text of one that is.
std::string combinationProblem(const std::function<bool(Option)>& given,
                               const std::function<std::string(Option)>& value);

/// How the tool words a value that `row` does not take, from the problem that row.problem
/// gave: "not a key: a,,b: an empty name in the list".
std::string refusedValueText(const OptionRow& row, const std::string& text,
                             const std::string& problem);

}  // namespace splintra

/*
 * Builds the sentences a user reads about a division, a repair, a warning or a refusal, each
 * returned as a fresh string made from the arguments alone; nothing here prints or keeps state.
 * Many of them choose singular or plural wording by a count, and the verbs and pronouns follow it.
 * Where older files are listed or the rejected file is named, fileNameOf cuts the path to its last
 * part, while the refusals about a source or a folder show the string as given.
 */
#include "Texts.h"

#include <algorithm>

#include "Errors.h"
#include "Paths.h"
#include "RunHost.h"

namespace splintra {

namespace {

// 5012 as "5,012"; sizes only, never negative.
std::string withThousands(std::int64_t n) {
    const std::string digits = std::to_string(n);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the number of digits still to come is a multiple of three, and
        // i > 0 keeps one off the front: 5012 gets it before index 1, while 123 gets none. A minus
        // sign would count as a digit, turning -123 into "-,123".
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

}  // namespace

std::string summaryText(std::int64_t files) {
    return "ADIF file is divided for " + std::to_string(files) + " files";
}

std::string plannedSummaryText(std::int64_t files) {
    return "ADIF file would be divided for " + std::to_string(files) + " files";
}

std::string repairSummaryText(const RepairReport& report, bool dryRun) {
    const auto count = [](std::int64_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    // Zero mended lengths has its own wording, the same in a dry run, and leaves out the count of
    // mended QSOs.
    std::string text = report.mendedLengths == 0
                           ? std::string("No length to mend")
                           : (dryRun ? "Would mend " : "Mended ") +
                                 count(report.mendedLengths, "length", "lengths") + " in " +
                                 count(report.mendedRecords, "QSO", "QSOs");
    // The rejected path is read only past this point, so it need not be set when nothing was set
    // aside.
    if (report.setAside == 0)
        return text + (dryRun ? "; no QSO to set aside" : "; no QSO set aside");
    const std::string rejected = fileNameOf(report.rejectedPath);
    const std::string qsos = count(report.setAside, "QSO", "QSOs");
    // The clause about lengths held in text is dropped here, which leaves for example "2 QSOs set
    // aside in LOG_rejected.adi".
    if (!report.repaired)  // set aside by a service's rules alone
        return dryRun ? "Would set aside " + qsos + " in " + rejected
                      : qsos + " set aside in " + rejected;
    return text + (dryRun ? "; would set aside " + qsos + " in " + rejected
                          : "; " + qsos + " set aside in " + rejected);
}

std::string beforeSinceText(std::int64_t qsos) {
    return std::to_string(qsos) + (qsos == 1 ? " QSO is" : " QSOs are") +
           " before the --since date and in no file";
}

std::string noneKeptText(std::int64_t beforeSince, std::int64_t noPark, std::int64_t setAside) {
    std::string why;
    // Appends one reason, skipping a count of zero, with a comma only from the second reason on.
    // With noPark 2, beforeSince 0 and setAside 1 the list reads "2 QSOs have no park of their
    // own, 1 QSO is refused".
    const auto add = [&why](std::int64_t n, const char* one, const char* many) {
        if (n == 0) return;
        why += (why.empty() ? "" : ", ") + std::to_string(n) + (n == 1 ? one : many);
    };
    // The order of these calls is the order of the reasons in the sentence. It differs from the
    // parameter order, and as all three counts have one type, swapped arguments would compile
    // without complaint.
    add(noPark, " QSO has no park of its own", " QSOs have no park of their own");
    add(beforeSince, " QSO is before the --since date", " QSOs are before the --since date");
    add(setAside, " QSO is refused", " QSOs are refused");
    return "No QSO goes into a file: " + why;
}

std::string noParkText(std::int64_t qsos) {
    return std::to_string(qsos) +
           (qsos == 1 ? " QSO has no park of its own and is"
                      : " QSOs have no park of their own and are") +
           " in no file";
}

std::string faultsText(const FaultCount& faults, const std::string& repairName,
                       const std::string& checkName) {
    const std::string lengths =
        std::to_string(faults.mendable) +
        (faults.mendable == 1 ? " length counts characters" : " lengths count characters");
    const std::string broken = std::to_string(faults.broken) +
                               (faults.broken == 1 ? " QSO is broken" : " QSOs are broken");
    const std::string check = "; " + checkName + " lists them";
    // With both kinds present the nouns are repeated, since "them" could mean either the lengths
    // or the QSOs.
    if (faults.mendable > 0 && faults.broken > 0)
        return lengths + " and " + broken + ": " + repairName +
               " mends the lengths and sets the broken QSOs aside" + check;
    // With one kind only, the pronoun follows its count: a single broken QSO gives "1 QSO is
    // broken: --repair sets it aside; --check lists it".
    const auto them = [](std::int64_t n) { return n == 1 ? "it" : "them"; };
    if (faults.mendable > 0)
        return lengths + ": " + repairName + " mends " + them(faults.mendable) + "; " + checkName +
               " lists " + them(faults.mendable);
    if (faults.broken > 0)
        return broken + ": " + repairName + " sets " + them(faults.broken) + " aside; " +
               checkName + " lists " + them(faults.broken);
    return {};
}

std::string groupLinesText(std::vector<GroupReport> groups) {
    // The vector was taken by value, so sorting it leaves the caller's order alone. Names compare
    // by their characters' values, not alphabetically, so "B" comes before "a"; groups of equal
    // name have no fixed order between them.
    std::sort(groups.begin(), groups.end(),
              [](const GroupReport& a, const GroupReport& b) { return a.name < b.name; });
    std::string text;
    for (const GroupReport& group : groups) {
        // The line break goes between groups, not after the last, so an empty list gives an empty
        // string.
        if (!text.empty()) text += '\n';
        text += "  " + group.name + ": " + std::to_string(group.files) + " files, " +
                std::to_string(group.records) + (group.records == 1 ? " QSO" : " QSOs");
    }
    return text;
}

std::string olderFilesText(const std::vector<std::string>& paths) {
    // Just a count of 1 takes the singular heading; an empty list still gets one, "0 older files
    // from an earlier run remain:", with no names after it.
    std::string text = paths.size() == 1 ? "1 older file from an earlier run remains:"
                                         : std::to_string(paths.size()) +
                                               " older files from an earlier run remain:";
    // Each name brings its own line break in front, so the text does not end with one.
    for (const std::string& path : paths) text += "\n  " + fileNameOf(path);
    return text;
}

std::string changedOlderFilesText(const std::vector<std::string>& paths) {
    std::string text =
        paths.size() == 1 ? "1 older file changed after it was listed and was not removed:"
                          : std::to_string(paths.size()) +
                                " older files changed after they were listed and were not removed:";
    for (const std::string& path : paths) text += "\n  " + fileNameOf(path);
    return text;
}

std::string sourceIsOutputText(const std::string& path) {
    return "The source " + path + " would be overwritten by an output file - nothing divided!";
}

std::string anotherRunText(const std::string& folder) {
    return "Another run is dividing into " + folder;
}

std::string headerOverLimitText(std::int64_t headerBytes, std::int64_t limit) {
    // Both sizes are grouped by threes, as in "The header alone is 5,012 bytes, more than the
    // 4,096-byte limit"; the texts about oversized records print plain digits instead.
    return "The header alone is " + withThousands(headerBytes) + " bytes, more than the " +
           withThousands(limit) + "-byte limit";
}

std::string sourceWithoutFolderText(const std::string& path) {
    return "The source " + path +
           " is no file in a folder, where the outputs could go - name an output folder!";
}

std::string groupNamesClashText(const std::string& one, const std::string& other) {
    return "The groups " + one + " and " + other +
           " differ only in letter case, which many file systems do not tell apart - nothing "
           "divided!";
}

std::string tooManyRecordsText() {
    return "too many records";
}

std::string oversizedRecordText(const std::string& fileName, std::int64_t recordBytes,
                                std::int64_t limit) {
    return fileName + " holds one record of " + std::to_string(recordBytes) +
           " bytes: with the header, more than the limit of " + std::to_string(limit) + " bytes";
}

std::string moreOversizedRecordsText(std::int64_t more, std::int64_t limit) {
    return std::to_string(more) + (more == 1 ? " more file holds" : " more files hold") +
           " one record over the limit of " + std::to_string(limit) + " bytes";
}

std::string noQsoHasFieldText(const std::string& field, bool noneOfTheKey) {
    std::string name = field;
    // Changes a to z alone, whatever the locale, so gridsquare becomes GRIDSQUARE and the bytes of
    // a non-ASCII letter pass through unaltered.
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return "no QSO has the field " + name +
           (noneOfTheKey ? ": every QSO went into the group _none"
                         : ": its place in every group's name is _none");
}

std::string emptyKeyNameText() {
    return "an empty name in the list";
}

std::string noSuchFieldText(const std::string& name) {
    return "no field is named " + name;
}

std::string fieldNamedTwiceText(const std::string& name) {
    return "the field " + name + " is named twice";
}

std::string tooManyKeyNamesText() {
    return "more than 255 names";
}

}  // namespace splintra

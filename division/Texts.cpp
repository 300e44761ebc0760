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

std::string repairSummaryText(const RepairReport& report) {
    const auto count = [](std::int64_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string text = report.mendedLengths == 0
                           ? std::string("No length to mend")
                           : "Mended " + count(report.mendedLengths, "length", "lengths") + " in " +
                                 count(report.mendedRecords, "QSO", "QSOs");
    text += report.setAside == 0 ? std::string("; no QSO set aside")
                                 : "; " + count(report.setAside, "QSO", "QSOs") + " set aside in " +
                                       fileNameOf(report.rejectedPath);
    return text;
}

std::string mendableLengthsText(std::int64_t lengths) {
    return std::to_string(lengths) + (lengths == 1 ? " length" : " lengths") +
           " can be mended with --repair";
}

std::string groupLinesText(std::vector<GroupReport> groups) {
    std::sort(groups.begin(), groups.end(),
              [](const GroupReport& a, const GroupReport& b) { return a.name < b.name; });
    std::string text;
    for (const GroupReport& group : groups) {
        if (!text.empty()) text += '\n';
        text += "  " + group.name + ": " + std::to_string(group.files) + " files, " +
                std::to_string(group.records) + " records";
    }
    return text;
}

std::string olderFilesText(const std::vector<std::string>& paths) {
    std::string text = paths.size() == 1 ? "1 older file from an earlier run remains:"
                                         : std::to_string(paths.size()) +
                                               " older files from an earlier run remain:";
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

std::string endOfFileMarkText(const std::string& fileName, std::int64_t line) {
    return fileName + ": line " + std::to_string(line) +
           ": an end-of-file mark (byte 0x1A) is followed by more records; they are divided too";
}

std::string fieldsAfterEndOfFileMarkText(std::int64_t line) {
    return "the bytes after the end-of-file mark (0x1A) on line " + std::to_string(line) +
           " are not divided";
}

std::string fieldsAfterEndOfFileMarkText(const std::string& fileName, std::int64_t line) {
    return fileName + ": " + fieldsAfterEndOfFileMarkText(line);
}

std::string endsInsideTagText(const std::string& fileName, const std::string& tag) {
    return fileName + " ends inside the tag " + tag + ": the log may be cut short";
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

std::string ioErrorText(FailureKind kind, int code) {
    switch (kind) {
        case FailureKind::NotFound:
            return "File not found";
        case FailureKind::BadName:
            return "Invalid filename";
        case FailureKind::TooManyOpenFiles:
            return "Too many open files";
        case FailureKind::AccessDenied:
            return "File access denied";
        case FailureKind::Other:
            break;
    }
    return "I/O error " + std::to_string(code);
}

std::string cannotOpenText(const std::string& path) {
    return "Cannot open file " + path;
}

std::string sourceChangedText(const std::string& path) {
    return path + " changed while it was being divided";
}

std::string checkedSourceChangedText(const std::string& path) {
    return path + " changed while it was being checked";
}

std::string danglingLinkText(const std::string& path) {
    return path + " is a symbolic link that points nowhere";
}

std::string notRegularFileText() {
    return "not a regular file";
}

std::string isFolderText(const std::string& path) {
    return path + " is a folder.";
}

std::string isNoRegularFileText(const std::string& path) {
    return path + " is no regular file.";
}

std::string readOnlyFolderText(const std::string& folder, const std::string& reason) {
    return folder + ": " + reason + " (the folder is read-only)";
}

std::string pathReasonText(const std::string& path, const std::string& reason) {
    return path + ": " + reason;
}

}  // namespace splintra

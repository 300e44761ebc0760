#include "Texts.h"

#include <algorithm>

#include "Paths.h"

namespace splintra {

namespace {

// "BASE_" or "BASE_<group>_": what the files of one series share.
std::string seriesOf(const std::string& path) {
    return path.substr(0, path.rfind('_') + 1);
}

}  // namespace

std::string summaryText(std::int64_t files) {
    return "ADIF file is divided for " + std::to_string(files) + " files";
}

std::string plannedSummaryText(std::int64_t files) {
    return "ADIF file would be divided for " + std::to_string(files) + " files";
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
    std::string text;
    for (std::size_t first = 0; first < paths.size();) {
        std::size_t end = first + 1;
        while (end < paths.size() && seriesOf(paths[end]) == seriesOf(paths[first])) ++end;
        if (!text.empty()) text += '\n';
        if (end - first == 1) {
            text += "1 older file from an earlier run remains: " + fileNameOf(paths[first]);
        } else {
            text += std::to_string(end - first) +
                    " older files from an earlier run remain: " + fileNameOf(paths[first]) +
                    " \xE2\x80\xA6 " + fileNameOf(paths[end - 1]);
        }
        first = end;
    }
    return text;
}

std::string sourceIsOutputText(const std::string& path) {
    return "The source " + path + " would be overwritten by an output file - nothing divided!";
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

std::string oversizedRecordText(const std::string& fileName, std::int64_t recordBytes,
                                std::int64_t limit) {
    return fileName + " holds one record of " + std::to_string(recordBytes) +
           " bytes: with the header, more than the limit of " + std::to_string(limit) + " bytes";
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

std::string lengthPastEndText(std::uint64_t length) {
    return "the length " + std::to_string(length) + " runs past the end of the file";
}

std::string lengthIntoNextTagText(std::uint64_t length, const std::string& tag) {
    return "the length " + std::to_string(length) + " ends inside the next tag " + tag;
}

std::string noRecordEndText() {
    return "the log ends after these fields without an <eor>";
}

std::string unclosedTagText(const std::string& tag) {
    return "the tag " + tag + " never closes";
}

std::string lengthNotNumberText(const std::string& tag) {
    return "the length in " + tag + " is not a number";
}

std::string valueLongerText(std::int64_t extraBytes, std::uint64_t length) {
    return "the value is " + std::to_string(extraBytes) + (extraBytes == 1 ? " byte" : " bytes") +
           " longer than its length " + std::to_string(length);
}

std::string lengthCountsCharactersText(std::uint64_t length) {
    return "the length " + std::to_string(length) + " counts characters, not bytes";
}

std::string controlCharacterText(unsigned char byte) {
    static const char* const kHex = "0123456789ABCDEF";
    return std::string("the value holds a control character (0x") + kHex[byte >> 4] +
           kHex[byte & 15] + ")";
}

std::string missingFieldsText(const std::string& missing) {
    return "no " + missing + ": log services need CALL, QSO_DATE, TIME_ON, BAND or FREQ, MODE";
}

std::string badDateText(const std::string& value) {
    return "\"" + value + "\" is not a date YYYYMMDD";
}

std::string badTimeText(const std::string& value) {
    return "\"" + value + "\" is not a time HHMM or HHMMSS";
}

std::string sameQsoText(std::int64_t record) {
    return "the same QSO as record " + std::to_string(record) +
           ": CALL, QSO_DATE, TIME_ON, BAND and MODE";
}

std::string bytesAbove127Text(std::int64_t values, bool allUtf8) {
    return std::to_string(values) + (values == 1 ? " value holds" : " values hold") +
           " bytes above 127, which ADIF's .adi files do not allow; " +
           (allUtf8 ? "all are valid UTF-8" : "not all are valid UTF-8") + "; the first is here";
}

namespace {

const char* kindText(Finding::Kind kind) {
    switch (kind) {
        case Finding::Kind::LengthPastEnd:
            return "a length runs past the end of the file";
        case Finding::Kind::LengthIntoNextTag:
            return "a length ends inside the next tag";
        case Finding::Kind::NoRecordEnd:
            return "fields without an <eor>";
        case Finding::Kind::UnclosedTag:
            return "a tag never closes";
        case Finding::Kind::LengthNotNumber:
            return "a length is not a number";
        case Finding::Kind::ValueLongerThanLength:
            return "a value is longer than its length";
        case Finding::Kind::LengthCountsCharacters:
            return "a length counts characters, not bytes";
        case Finding::Kind::ControlCharacters:
            return "a value holds a control character";
        case Finding::Kind::MissingFields:
            return "a record lacks fields that log services need";
        case Finding::Kind::BadDate:
            return "QSO_DATE is not a date";
        case Finding::Kind::BadTime:
            return "TIME_ON is not a time";
        case Finding::Kind::SameQso:
            return "the same QSO twice";
        case Finding::Kind::BytesAbove127:
            break;
    }
    return "bytes above 127";
}

}  // namespace

std::string findingText(const std::string& fileName, const Finding& finding) {
    std::string text = fileName + ":" + std::to_string(finding.line) + ":" +
                       std::to_string(finding.column) + ": " +
                       (finding.isError() ? "error" : "warning") + ": ";
    text += finding.record > 0 ? "record " + std::to_string(finding.record) : "header";
    text += ": ";
    if (!finding.field.empty()) text += finding.field + ": ";
    return text + finding.text;
}

std::string moreFindingsText(const std::string& fileName, Finding::Kind kind, std::int64_t more) {
    const bool error = Finding::isError(kind);
    return fileName + ": " + std::to_string(more) + " more " +
           (error ? (more == 1 ? "error" : "errors") : (more == 1 ? "warning" : "warnings")) +
           " of this kind: " + kindText(kind);
}

std::string checkSummaryText(const CheckSummary& summary) {
    return std::to_string(summary.records) +
           (summary.records == 1 ? " record checked: " : " records checked: ") +
           std::to_string(summary.errors) + (summary.errors == 1 ? " error, " : " errors, ") +
           std::to_string(summary.warnings) + (summary.warnings == 1 ? " warning" : " warnings");
}

}  // namespace splintra

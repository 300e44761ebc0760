/*
 * Puts file names, tags and line numbers into the fixed wording of the messages about reading a
 * log.
 */
#include "ReadTexts.h"

namespace splintra {

std::string noHeaderEndText(const std::string& path) {
    return path + ": " + kNoHeaderEndText;
}

// The caller must know already that records follow the mark; with only fields after it,
// fieldsAfterEndOfFileMarkText() applies.
std::string endOfFileMarkText(const std::string& fileName, std::int64_t line) {
    return fileName + ": line " + std::to_string(line) +
           ": an end-of-file mark (byte 0x1A) is followed by more records; they are divided too";
}

std::string fieldsAfterEndOfFileMarkText(std::int64_t line) {
    return "the bytes after the end-of-file mark (0x1A) on line " + std::to_string(line) +
           " are not divided";
}

// Only adds the file's name, so both forms keep the same wording.
std::string fieldsAfterEndOfFileMarkText(const std::string& fileName, std::int64_t line) {
    return fileName + ": " + fieldsAfterEndOfFileMarkText(line);
}

std::string endsInsideTagText(const std::string& fileName, const std::string& tag) {
    return fileName + " ends inside the tag " + tag + ": the log may be cut short";
}

}  // namespace splintra

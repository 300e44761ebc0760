/*
 * Puts findings into words. A kind's message in the rules' table is filled with the finding's
 * words, and the finding's line is then built around that text with its file, place and record.
 * The line takes field and text unchanged, so bytes of the log must be escaped by quotedBytes()
 * beforehand.
 */
#include "Findings.h"

namespace splintra {

std::string findingMessage(FindingKind kind, std::initializer_list<std::string_view> words) {
    const std::string_view message = findingRule(kind).message;
    std::string text;
    const std::string_view* word = words.begin();
    for (std::size_t at = 0; at < message.size();) {
        const std::size_t place = message.find("{}", at);
        // With no "{}" left, place is npos and the count is huge; substr() cuts it to the rest of
        // the message.
        text.append(message.substr(at, place - at));
        if (place == std::string_view::npos) break;
        // Places beyond the last word stay empty, and words beyond the last place are dropped. A
        // "{}" inside a word is not filled, as only the message is searched.
        if (word != words.end()) text.append(*word++);
        at = place + 2;
    }
    return text;
}

std::string quotedBytes(std::string_view bytes, std::size_t most) {
    static const char* const kHex = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The limit counts bytes read, not characters written: 64 bytes of 0x1A give 256
        // characters. Exactly `most` bytes get no "...".
        if (i == most) return text + "...";
        // Unsigned, as a negative char would pass for a control byte below.
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r') {
            text += "\\r";
        } else if (c == '\n') {
            text += "\\n";
        } else if (c == '\t') {
            text += "\\t";
        } else if (c == '\\') {
            text += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            text += "\\x";
            text += kHex[c >> 4];
            text += kHex[c & 15];
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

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
    // The kind's summary is used, since its message may have places to fill.
    const bool error = Finding::isError(kind);
    return fileName + ": " + std::to_string(more) + " more " +
           (error ? (more == 1 ? "error" : "errors") : (more == 1 ? "warning" : "warnings")) +
           " of this kind: " + findingRule(kind).summary;
}

std::string checkSummaryText(const CheckSummary& summary) {
    return std::to_string(summary.records) +
           (summary.records == 1 ? " record checked: " : " records checked: ") +
           std::to_string(summary.errors) + (summary.errors == 1 ? " error, " : " errors, ") +
           std::to_string(summary.warnings) + (summary.warnings == 1 ? " warning" : " warnings");
}

}  // namespace splintra

/*
 * Keeps the range of dates as two packed numbers, turned back into text only for the report.
 */
#include "FileTally.h"

namespace splintra {

namespace {

std::uint64_t packedDate(std::string_view date) {
    std::uint64_t packed = 0;
    // The first byte lands highest, and a short date is filled with zero bytes, so "2024" orders
    // before "20240101".
    for (std::size_t i = 0; i < 8; ++i)
        packed = packed << 8 | (i < date.size() ? static_cast<unsigned char>(date[i]) : 0u);
    return packed;
}

std::string dateText(std::uint64_t packed) {
    std::string text;
    // Stops at the first zero byte: a packed "2024" gives four characters back, and 0 gives "".
    for (int shift = 56; shift >= 0 && ((packed >> shift) & 0xFF) != 0; shift -= 8)
        text += static_cast<char>((packed >> shift) & 0xFF);
    return text;
}

}  // namespace

void FileTally::addDate(std::string_view date) {
    if (const std::uint64_t packed = packedDate(date)) {
        // Zero means no date yet, which would otherwise pass for the earliest; the latest needs no
        // such test.
        if (firstDate_ == 0 || packed < firstDate_) firstDate_ = packed;
        if (packed > lastDate_) lastDate_ = packed;
    }
}

std::string FileTally::firstDate() const {
    return dateText(firstDate_);
}

std::string FileTally::lastDate() const {
    return dateText(lastDate_);
}

FileReport FileTally::report(std::string path, std::string group) const {
    FileReport report;
    report.path = std::move(path);
    report.group = std::move(group);
    report.records = records_;
    report.bytes = bytes_;
    report.firstDate = firstDate();
    report.lastDate = lastDate();
    return report;
}

}  // namespace splintra

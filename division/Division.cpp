#include "Division.h"

#include "Errors.h"

namespace splintra {

namespace {

std::size_t lineEndLength(const std::string& line) {
    if (line.size() >= 2 && line[line.size() - 2] == '\r' && line.back() == '\n') return 2;
    if (!line.empty() && (line.back() == '\r' || line.back() == '\n')) return 1;
    return 0;
}

}  // namespace

std::string summaryText(std::int64_t files) {
    return "ADIF file is divided for " + std::to_string(files) + " files";
}

DivisionRun::DivisionRun(std::size_t bufferSize) : SourceFile(bufferSize) {}

std::int64_t DivisionRun::run(const std::string& sourcePath, std::int64_t recordsPerFile,
                              RunHost& host) {
    if (sourcePath.empty()) {
        host.showError(kNoSourceText);
        return 0;
    }
    stem_ = splitSourcePath(sourcePath);
    try {
        SourceFile.open(sourcePath);
    } catch (const EInOutError&) {
        throw EFOpenError(sourcePath);
    }
    try {
        return divide(recordsPerFile, host);
    } catch (...) {
        PartFile.discard();
        SourceFile.close();
        host.setProgressVisible(false);
        throw;
    }
}

// Reads header lines up to the one holding "<eoh>". A line that goes on with a record after
// the marker is cut right after it, so the record is copied once rather than into every header.
// Returns whether the marker was found.
bool DivisionRun::captureHeader() {
    headerList_.clear();
    std::int64_t headerBytes = 0;
    for (;;) {
        const std::int64_t lineStart = SourceFile.offset();
        CurrentLine = SourceFile.readLine(static_cast<std::size_t>(kMaxHeaderBytes - headerBytes));
        headerBytes += static_cast<std::int64_t>(CurrentLine.size());
        std::size_t marker = findMarker(CurrentLine, "<eoh>");
        if (marker != std::string::npos) {
            const std::size_t afterMarker = marker + 5;
            const std::size_t bodyEnd = CurrentLine.size() - lineEndLength(CurrentLine);
            const bool restIsBlank = CurrentLine.find_first_not_of(" \t", afterMarker) >= bodyEnd;
            if (!restIsBlank) {
                std::string lineEnd = CurrentLine.substr(bodyEnd);
                headerList_.push_back(CurrentLine.substr(0, afterMarker) +
                                      (lineEnd.empty() ? "\r\n" : lineEnd));
                SourceFile.seek(lineStart + static_cast<std::int64_t>(afterMarker));
            } else {
                headerList_.push_back(CurrentLine);
            }
            return true;
        }
        headerList_.push_back(CurrentLine);
        if (headerBytes >= kMaxHeaderBytes || SourceFile.atEnd()) return false;
    }
}

std::int64_t DivisionRun::divide(std::int64_t recordsPerFile, RunHost& host) {
    host.setProgressRange(SourceFile.size());

    if (!captureHeader()) {
        SourceFile.close();
        host.showError(kNoHeaderEndText);
        return 0;
    }
    if (SourceFile.atEnd()) {
        SourceFile.close();
        host.showError(kNoRecordsText);
        return 0;
    }

    std::int64_t position = 0;
    const TextReader::Sink toPartFile = [&](std::string_view bytes) {
        PartFile.write(bytes);
        position += static_cast<std::int64_t>(bytes.size());
        host.setProgressPosition(position);
        host.pumpEvents();
    };

    SourceFile.readAhead();
    std::int64_t FileNumber = 0;
    do {
        ++FileNumber;
        PartFile.create(outputName(stem_, FileNumber));
        for (const std::string& line : headerList_) PartFile.write(line);
        host.setProgressVisible(true);
        SourceFile.copyRecords(recordsPerFile, toPartFile);
        PartFile.close();
    } while (!SourceFile.atEnd());

    SourceFile.close();
    host.setProgressVisible(false);
    host.showInformation(summaryText(FileNumber), kSummaryCaption);
    return FileNumber;
}

int scaleProgress(std::int64_t position, std::int64_t maximum, int steps) {
    if (maximum <= 0 || position <= 0) return 0;
    if (position >= maximum) return steps;
    return static_cast<int>(static_cast<__int128>(position) * steps / maximum);
}

}  // namespace splintra

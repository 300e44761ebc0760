#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Naming.h"
#include "TextFile.h"

namespace splintra {

/// What a division run needs from its surroundings: the window, the command-line tool or a test.
class RunHost {
  public:
    virtual ~RunHost() = default;
    /// Sets the progress range to [0, maximum] and the position to 0.
    virtual void setProgressRange(std::int64_t maximum) = 0;
    /// Moves the progress to `position` bytes of the source; called often, so keep it cheap.
    virtual void setProgressPosition(std::int64_t position) = 0;
    virtual void setProgressVisible(bool visible) = 0;
    /// Called between pieces of copying; the host processes pending events when it sees fit.
    virtual void pumpEvents() = 0;
    /// An expected condition stopped the run (the error dialog).
    virtual void showError(const std::string& text) = 0;
    /// The run's summary (the information box).
    virtual void showInformation(const std::string& text, const std::string& caption) = 0;
};

inline constexpr const char* kNoSourceText = "No source file set!";
inline constexpr const char* kNoHeaderEndText = "<EOH> not found - no valid ADIF file!";
inline constexpr const char* kNoRecordsText = "No QSO records after <EOH> - nothing to divide!";
inline constexpr const char* kSummaryCaption = "Information";

/// The summary shown after a run that made `files` files.
std::string summaryText(std::int64_t files);

/// Divides an ADIF log into numbered files of at most N records, each starting with the log's
/// header. One object serves many runs; the last run's header and names stay readable.
class DivisionRun {
  public:
    /// A header that has not ended within this many bytes is no ADIF header.
    static constexpr std::int64_t kMaxHeaderBytes = std::int64_t{16} << 20;

    explicit DivisionRun(std::size_t bufferSize = TextReader::kDefaultBufferSize);

    /// Divides `sourcePath` into files of at most `recordsPerFile` records (all in one file when
    /// it is 0 or less), written beside it as BaseName_1.ext, BaseName_2.ext, ...
    /// Returns the number of files made; 0 when an expected condition was reported to
    /// host.showError. Other failures throw EFOpenError or EInOutError, after every file has
    /// been closed, the unfinished output removed and the progress hidden.
    std::int64_t run(const std::string& sourcePath, std::int64_t recordsPerFile, RunHost& host);

    /// The header lines of the last run, each with its line end.
    const std::vector<std::string>& headerList() const { return headerList_; }
    /// The output stem of the last run.
    const std::string& baseName() const { return stem_.baseName; }

  private:
    std::int64_t divide(std::int64_t recordsPerFile, RunHost& host);
    bool captureHeader();

    OutputStem stem_;  // BaseName and Extension
    TextReader SourceFile;
    TextWriter PartFile;
    std::string CurrentLine;               // the header line last read
    std::vector<std::string> headerList_;  // ListBox1's items
};

/// Maps `position` within [0, maximum] onto [0, steps], for a progress bar of `steps` steps.
int scaleProgress(std::int64_t position, std::int64_t maximum, int steps);

}  // namespace splintra

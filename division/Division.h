#pragma once

#include <cstdint>
#include <string>

#include "Naming.h"
#include "SourceReader.h"

namespace splintra {

/// One output file, as written or, in a dry run, as planned.
struct FileReport {
    std::string path;
    std::string group;  ///< the group's name, when grouped
    std::int64_t records = 0;
    std::int64_t bytes = 0;  ///< header included
    /// The earliest and the latest QSO_DATE of its records (its first 8 bytes), "" when none
    /// has one; in a dry run, or with grouping.
    std::string firstDate, lastDate;
};

/// What a division run tells its surroundings: the window, the command-line tool or a test.
/// Failures are not events: the run throws Error once it has cleaned up. A host may end a run
/// early by throwing from progressed(); the run cleans up as after a failure.
class RunHost {
  public:
    virtual ~RunHost() = default;
    /// The source is open; it holds `totalBytes` bytes.
    virtual void started(std::int64_t totalBytes) = 0;
    /// The source has been divided up to `doneBytes`. Called often, so it must be cheap; the
    /// window processes its pending events here.
    virtual void progressed(std::int64_t doneBytes) = 0;
    /// Every output file is complete and named: `files` of them.
    virtual void finished(std::int64_t files) = 0;
    /// An expected condition stopped the run before any output was written.
    virtual void refused(const std::string& message) = 0;
    /// An output file is complete and named (in a dry run: planned).
    virtual void fileEnded(const FileReport&) {}
    /// Something the user should know, that does not stop the run.
    virtual void warned(const std::string&) {}
    /// Files numbered on from the last output remain from an earlier run (see olderOutputs);
    /// told before finished(), and only when there are some.
    virtual void olderFilesFound(const std::vector<std::string>& /*paths*/) {}
};

/// How a run divides.
struct DivisionOptions {
    std::int64_t recordsPerFile = 1000;  ///< records per file; 0 or less: no limit
    std::int64_t maxBytes = 0;           ///< a file's largest size, header included; 0: none
    std::string outputFolder;            ///< created when missing; "": beside the source
    bool dryRun = false;                 ///< plan the files and report them, write nothing
    /// Puts each group's records into a series of its own, BASE_<group>_1.ext, ...; none when
    /// empty. See GroupKey::parse.
    std::string groupBy;
};

/// Whether a file of `records` records and `bytes` bytes, header included, ends before a
/// record of `recordBytes` bytes: at whichever limit comes first, and never while empty.
inline bool fileEndsBefore(const DivisionOptions& options, std::int64_t records, std::int64_t bytes,
                           std::int64_t recordBytes) {
    if (records == 0) return false;
    if (options.recordsPerFile > 0 && records >= options.recordsPerFile) return true;
    return options.maxBytes > 0 && bytes + recordBytes > options.maxBytes;
}
/// The warning for a 0x1A byte outside field values, on line `line` of the source, that records
/// follow: it ends no data.
std::string endOfFileMarkText(const std::string& fileName, std::int64_t line);
/// The warning for a file that holds a single record over the byte limit.
std::string oversizedRecordText(const std::string& fileName, std::int64_t recordBytes,
                                std::int64_t limit);

/// The files BASE_<k+1>.ext, BASE_<k+2>.ext, ... that follow a run's last output BASE_<k>.ext,
/// as long as the numbers run on: what an earlier run with a smaller N left. A file that is, with
/// its links followed, the source `sourceRealPath` is never one of them.
std::vector<std::string> olderOutputs(const OutputStem& stem, std::int64_t files,
                                      const std::string& sourceRealPath);
/// The same for the series of the group `group`: BASE_<group>_<k+1>.ext, ...
std::vector<std::string> olderOutputs(const OutputStem& stem, const std::string& group,
                                      std::int64_t files, const std::string& sourceRealPath);
/// The refusal when two groups' files would differ only in letter case, which many file
/// systems do not tell apart.
std::string groupNamesClashText(const std::string& one, const std::string& other);
/// "4 older files from an earlier run remain: LOG_4.adi … LOG_7.adi", or for one file "1 older
/// file from an earlier run remains: LOG_4.adi"; for the files of several series, a line for
/// each series.
std::string olderFilesText(const std::vector<std::string>& paths);

inline constexpr const char* kNoSourceText = "No source file set!";
inline constexpr const char* kNoHeaderEndText = "<EOH> not found - no valid ADIF file!";
inline constexpr const char* kNoRecordsText = "No QSO records after <EOH> - nothing to divide!";
inline constexpr const char* kSummaryCaption = "Information";

/// The refusal when the source, reached through /dev or /proc, is no file in a folder and no
/// output folder is given.
std::string sourceWithoutFolderText(const std::string& path);
/// The refusal when the source, links followed, is a file that the run would write.
std::string sourceIsOutputText(const std::string& path);

/// The summary shown after a run that made `files` files.
std::string summaryText(std::int64_t files);
/// The summary of a dry run that planned `files` files.
std::string plannedSummaryText(std::int64_t files);

/// Divides an ADIF log into numbered files of at most N records, each starting with the log's
/// header.
///
/// The header runs up to the first `<eoh>`: through the end of its line when only blanks
/// follow the marker there, else through the marker, with that line's own line end added (CR LF
/// where it has none). A log whose first byte (after a UTF-8 BOM, blanks and line ends) is "<"
/// and whose first marker is `<eor>` has no header. A file ends right after its N-th `<eor>`
/// (with the blanks and line end that follow it when nothing else does), but only when another
/// `<eor>` follows; whatever follows the last record stays in the last file. No byte is added
/// or dropped: the files less their headers, put together, are the data after the header. The
/// data ends at a 0x1A byte outside field values that no `<eor>` follows, as in old DOS files; one
/// that records follow is data, with a warning.
class DivisionRun {
  public:
    /// A header (or, without one, a first record) that has not ended within this many bytes
    /// is no ADIF log.
    static constexpr std::int64_t kMaxHeaderBytes = std::int64_t{16} << 20;

    explicit DivisionRun(std::size_t blockSize = SourceReader::kDefaultBlockSize)
        : blockSize_(blockSize) {}

    /// Divides `sourcePath` into files BASE_1.ext, BASE_2.ext, ... A file ends at whichever
    /// limit it reaches first, and holds at least one record: a record that alone is over
    /// maxBytes gets a file of its own, with a warning. Whatever follows the last record stays
    /// in the last file, even where that takes it over maxBytes.
    /// Returns the number of files made, or 0 after host.refused(). Other failures throw Error
    /// after every file has been closed and every unfinished output removed.
    std::int64_t run(const std::string& sourcePath, const DivisionOptions& options, RunHost& host);
    /// The same with at most `recordsPerFile` records per file, beside the source.
    std::int64_t run(const std::string& sourcePath, std::int64_t recordsPerFile, RunHost& host) {
        DivisionOptions options;
        options.recordsPerFile = recordsPerFile;
        return run(sourcePath, options, host);
    }

    /// The header the last run wrote at the top of every file.
    const std::string& header() const { return header_; }

  private:
    std::size_t blockSize_;
    std::string header_;
};

/// Maps `position` within [0, maximum] onto [0, steps], for a progress bar of `steps` steps.
int scaleProgress(std::int64_t position, std::int64_t maximum, int steps);

}  // namespace splintra

#pragma once

#include <cstdint>
#include <string>

#include "DivisionOptions.h"
#include "RunHost.h"
#include "SourceReader.h"
#include "SourceWalk.h"

namespace splintra {

/// Divides an ADIF log into numbered files, each starting with the log's header (see
/// SourceWalk for what the header and the data are). No byte is added or dropped: the files
/// less their headers, put together, are the data after the header.
class DivisionRun {
  public:
    static constexpr std::int64_t kMaxHeaderBytes = SourceWalk::kMaxHeaderBytes;

    explicit DivisionRun(std::size_t blockSize = SourceReader::kDefaultBlockSize)
        : blockSize_(blockSize) {}

    /// Divides `sourcePath` into files BASE_1.ext, BASE_2.ext, ... (grouped: see GroupPlan). A
    /// file ends at whichever limit it reaches first, and holds at least one record: a record
    /// that alone is over maxBytes gets a file of its own, with a warning. Whatever follows the
    /// last record stays in the last file, even where that takes it over maxBytes.
    /// Returns what it made: no files after host.refused(). Other failures throw Error after
    /// every file has been closed and every unfinished output removed.
    RunResult run(const std::string& sourcePath, const DivisionOptions& options,
                  RunHost& host) const;
    /// The same with at most `recordsPerFile` records per file, beside the source.
    RunResult run(const std::string& sourcePath, std::int64_t recordsPerFile, RunHost& host) const {
        DivisionOptions options;
        options.limits.records = recordsPerFile;
        return run(sourcePath, options, host);
    }

  private:
    std::size_t blockSize_;
};

}  // namespace splintra

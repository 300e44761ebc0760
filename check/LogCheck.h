#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Findings.h"
#include "RunHost.h"
#include "Service.h"
#include "Since.h"
#include "SourceReader.h"

namespace splintra {

/// Reads a whole log as a division does and tells where it breaks the ADIF rules. Writes
/// nothing; its memory stays bounded, except for a few bytes a record to find the same QSO twice.
class LogCheck {
  public:
    /// Only this many findings of one kind are told; the rest are only counted.
    static constexpr std::int64_t kMaxPerKind = 100;

    using Sink = std::function<void(const Finding&)>;
    /// Checks the log at `path`, telling `found` of each finding: a field's where its tag is, a
    /// whole record's after its fields', then, once the log has been read, those of the same QSO
    /// twice and last the bytes above 127 (once for the whole log, in a file named .adi or
    /// .adif). A log that a division would refuse is an error. Throws Error when the file
    /// cannot be read, and Error::Kind::CheckedSourceChanged when it changes meanwhile.
    static CheckSummary run(const std::string& path, const Sink& found);
    /// The same, telling `progress` the log's size once it is open, and how far the check has
    /// read as it goes; it may end the check early by throwing from progressed().
    static CheckSummary run(const std::string& path, const Sink& found, RunHost& progress);
    /// The same, read in blocks of `blockSize` bytes: the findings are the same for any size.
    static CheckSummary run(const std::string& path, const Sink& found, std::size_t blockSize,
                            RunHost* progress = nullptr);
    /// The same, judging the log for `service` from `since` too (see ServiceCheck).
    static CheckSummary run(const std::string& path, const Sink& found, RunHost* progress,
                            Service service, std::optional<Since> since,
                            std::size_t blockSize = SourceReader::kDefaultBlockSize);
};

}  // namespace splintra

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "FileTally.h"
#include "Naming.h"
#include "OversizeWarnings.h"
#include "RecordSink.h"
#include "WatchedFields.h"

namespace splintra {

class LogSource;
class Output;
class Outputs;

/// Divides the records into one series of files, BASE_1.ext, BASE_2.ext, ...
///
/// An output is created at its first record's end, and bytes go into it only once it is
/// certain that they belong there; until then they are left in the source and read again from
/// there. A file ends right after the record that fills it (with the blanks and line end that
/// follow when nothing else does), but only when another record follows: whatever follows the
/// last record stays in the last file, even where that takes it over the byte limit.
class SeriesWriter : public RecordSink {
  public:
    /// Writes into `outputs`, or, with none, only reports the files (a dry run). `date`: the
    /// QSO_DATE field, for the reports' dates.
    /// `setsAside`: whether records may be set aside (see recordSetAside()).
    SeriesWriter(LogSource& source, const OutputStem& stem, const FileLimits& limits,
                 Outputs* outputs, std::optional<FieldId> date, RunHost& host,
                 bool setsAside = false);
    ~SeriesWriter() override;

    void headerEnded(std::int64_t offset, const std::string& header) override;
    bool recordEnded(std::int64_t cut, const RecordValues& values,
                     const SourceBlock& block) override;
    void recordSetAside(std::int64_t cut, const SourceBlock& block) override;
    void blockWalked(const SourceBlock& block, std::int64_t settled) override;
    RunResult dataEnded(std::int64_t offset) override;

  private:
    struct File {
        std::string path;
        std::unique_ptr<Output> output;  // none in a dry run
        FileTally tally;
    };

    void startFile();
    void fileIsFull();
    void finishFile(File& file);
    void emit(File& file, std::int64_t to);

    LogSource& source_;
    const OutputStem& stem_;
    const FileLimits limits_;
    Outputs* outputs_;
    const std::optional<FieldId> date_;
    RunHost& host_;
    OversizeWarnings oversized_;
    // The bytes after the last record wait for the next record's end before they go anywhere.
    const bool holdBack_;
    const std::string* header_ = nullptr;
    const SourceBlock* block_ = nullptr;
    std::int64_t written_ = 0;  // the source offset up to which bytes went to a file
    std::int64_t lastCut_ = 0;  // where the last record ends, or the records start
    std::int64_t files_ = 0;
    std::unique_ptr<File> current_;
    std::unique_ptr<File> full_;  // can take no more; completed once another record ends
};

}  // namespace splintra

#include "SeriesWriter.h"

#include "LogSource.h"
#include "Outputs.h"
#include "Paths.h"
#include "RecordValues.h"
#include "Texts.h"

namespace splintra {

SeriesWriter::SeriesWriter(LogSource& source, const OutputStem& stem, const FileLimits& limits,
                           Outputs* outputs, std::optional<FieldId> date, RunHost& host,
                           bool setsAside)
    : source_(source),
      stem_(stem),
      limits_(limits),
      outputs_(outputs),
      date_(date),
      host_(host),
      oversized_(host, limits),
      // A byte limit may yet end the file before the next record; a record may be set aside.
      holdBack_(limits.holdsBackAfterLastRecord() || setsAside) {}

SeriesWriter::~SeriesWriter() = default;

void SeriesWriter::headerEnded(std::int64_t offset, const std::string& header) {
    header_ = &header;
    written_ = lastCut_ = offset;
}

bool SeriesWriter::recordEnded(std::int64_t cut, const RecordValues& values,
                               const SourceBlock& block) {
    block_ = &block;
    if (full_) {
        finishFile(*full_);  // a record follows it
        full_.reset();
    }
    const std::int64_t recordBytes = source_.mendedSize(lastCut_, cut);
    if (current_ && current_->tally.endsBefore(limits_, recordBytes)) {
        // This record would take the file over the limit: it starts the next one.
        fileIsFull();
        finishFile(*full_);
        full_.reset();
    }
    if (files_ == 0) {  // before the first file is made
        if (std::optional<Refusal> refusal = oversized_.headerRefusal(*header_))
            return refuse(std::move(*refusal));
    }
    if (!current_) startFile();
    File& file = *current_;
    if (file.tally.add(limits_, recordBytes, values.date(date_)))
        oversized_.found(fileNameOf(file.path), recordBytes);
    lastCut_ = cut;
    if (file.tally.full(limits_)) fileIsFull();
    return true;
}

void SeriesWriter::blockWalked(const SourceBlock& block, std::int64_t settled) {
    block_ = &block;
    if (!current_) return;
    // The bytes after the last record may yet start the next file.
    emit(*current_, holdBack_ ? std::min(settled, lastCut_) : settled);
}

void SeriesWriter::recordSetAside(std::int64_t cut, const SourceBlock& block) {
    block_ = &block;
    if (current_) emit(*current_, lastCut_);
    written_ = lastCut_ = cut;
}

RunResult SeriesWriter::dataEnded(std::int64_t offset) {
    File& last = current_ ? *current_ : *full_;
    last.tally.addTail(source_.mendedSize(lastCut_, offset));
    emit(last, offset);
    finishFile(last);
    oversized_.dataEnded();
    RunResult result;
    result.files = files_;
    return result;
}

void SeriesWriter::startFile() {
    current_ = std::make_unique<File>();
    current_->path = outputName(stem_, ++files_);
    current_->tally = FileTally(static_cast<std::int64_t>(header_->size()));
    if (outputs_) {
        current_->output = outputs_->create(current_->path, source_.permissions());
        current_->output->write(*header_);
    }
}

void SeriesWriter::fileIsFull() {
    emit(*current_, lastCut_);
    full_ = std::move(current_);
}

void SeriesWriter::finishFile(File& file) {
    // No file is named with bytes of a log that changed while they were read.
    source_.checkUnchanged();
    if (file.output) file.output->commit();
    host_.fileEnded(file.tally.report(file.path));
    // Files of a record or two each can take a block a long while: the window turns its event
    // loop between files too.
    host_.progressed(written_);
}

// Puts the source's bytes from where the last write ended up to `to` into `file`: from the
// block in hand, and what lies before it read again from the source.
void SeriesWriter::emit(File& file, std::int64_t to) {
    if (written_ >= to) return;
    if (file.output) {
        Output& output = *file.output;
        source_.copyRange(*block_, written_, to,
                          [&output](std::string_view bytes) { output.write(bytes); });
    }
    written_ = to;
    source_.forgetMends(0, written_);  // nothing before is copied again
}

}  // namespace splintra

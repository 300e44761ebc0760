#include "Division.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

#include "GroupPlan.h"
#include "Grouping.h"
#include "Naming.h"
#include "OutputFile.h"
#include "Paths.h"

namespace splintra {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One run: reads the source's blocks in order and decides where every output file ends.
// An output file is created at its first record's end, and bytes go into a file only once it
// is certain that they belong there; until then they are left in the source and read again
// from there. So a log without records leaves nothing behind.
class Division {
  public:
    /// `fields` are the names the source watches; with a plan, the key's fields come first.
    Division(SourceReader& source, const OutputStem& stem, const DivisionOptions& options,
             RunHost& host, std::string& header, const std::vector<std::string>& fields,
             const GroupKey* key, GroupPlan* plan)
        : source_(source),
          stem_(stem),
          options_(options),
          host_(host),
          header_(header),
          key_(key),
          plan_(plan),
          valueRanges_(fields.size(), {-1, -1}),
          scratch_(fields.size()) {
        const auto date = std::find(fields.begin(), fields.end(), "qso_date");
        if (date != fields.end()) dateField_ = static_cast<int>(date - fields.begin());
    }

    std::int64_t run();

  private:
    enum class Start { Unknown, Tag, Other };
    struct Output {
        std::unique_ptr<OutputFile> file;  // none in a dry run
        FileReport report;
        std::int64_t bodyStart = 0;  // the source offset where its records start
    };

    std::int64_t refuse(const char* message) {
        host_.refused(message);
        return 0;
    }
    void noteStart(const SourceBlock& block);
    void touchValues(const SourceBlock& block, const std::vector<Marker>& markers,
                     std::size_t from);
    void takeHeader(const Marker& marker);
    void headerSettled();
    std::string_view valueOf(std::size_t field);
    void forgetValues() { std::fill(valueRanges_.begin(), valueRanges_.end(), Range{-1, -1}); }
    void recordEnded(const Marker& marker);
    void fieldFound(const Marker& marker);
    void endOfFileMarkFound(const Marker& marker) {
        if (endOfFileMark_ < 0) endOfFileMark_ = marker.end;
    }
    void startFile();
    void fileIsFull();
    void finishFile(Output& out);
    void emit(Output& out, std::int64_t to);

    SourceReader& source_;
    const OutputStem& stem_;
    const DivisionOptions& options_;
    RunHost& host_;
    std::string& header_;

    const SourceBlock* block_ = nullptr;
    Start start_ = Start::Unknown;
    bool headerFound_ = false;
    std::int64_t written_ = 0;  // the source offset up to which bytes went to a file
    std::int64_t lastCut_ = 0;  // where the current file's last record ends
    std::int64_t headerEnd_ = 0;
    // The first 0x1A byte outside values since the last record's end, or -1: where the data
    // ends, unless another record follows.
    std::int64_t endOfFileMark_ = -1;
    std::int64_t files_ = 0;
    const GroupKey* key_;
    GroupPlan* plan_;  // when grouped, each record goes to the plan
    // Where the record being read has the first value of each watched field, if it has one.
    using Range = std::pair<std::int64_t, std::int64_t>;
    std::vector<Range> valueRanges_;
    std::vector<std::string> scratch_;  // values read again from the source
    std::vector<std::string_view> keyValues_;
    std::string groupName_;
    int dateField_ = -1;
    volatile unsigned char touched_ = 0;
    std::unique_ptr<Output> current_;
    std::unique_ptr<Output> full_;  // can take no more; committed once another record ends
};

std::int64_t Division::run() {
    constexpr std::int64_t kMax = DivisionRun::kMaxHeaderBytes;
    SourceBlock block;
    while (source_.next(block)) {
        block_ = &block;
        const std::vector<Marker>& markers = *block.markers;
        const std::int64_t blockEnd = block.offset + static_cast<std::int64_t>(block.bytes.size());
        std::size_t i = 0;
        if (!headerFound_) {
            noteStart(block);
            for (; i < markers.size() && !headerFound_; ++i) {
                const Marker& m = markers[i];
                if (m.kind == MarkerKind::FieldValue) {
                    fieldFound(m);
                    continue;
                }
                if (m.kind == MarkerKind::EndOfFileMark) {
                    endOfFileMarkFound(m);
                    continue;
                }
                if (m.end > kMax) return refuse(kNoHeaderEndText);
                if (m.kind == MarkerKind::HeaderEnd) {
                    takeHeader(m);
                } else if (start_ == Start::Tag) {
                    // No header: this is the first record's end.
                    header_.clear();
                    headerSettled();
                    recordEnded(m);
                } else {
                    endOfFileMark_ = -1;  // an <eor> in the header's text follows it: data
                }
            }
            if (!headerFound_) {
                const bool mayStillEnd = block.unsettledEnd >= 0 && block.unsettledEnd <= kMax;
                if (block.bytes.empty() || (blockEnd >= kMax && !mayStillEnd))
                    return refuse(kNoHeaderEndText);
                continue;
            }
        }
        if (!valueRanges_.empty()) touchValues(block, markers, i);
        for (; i < markers.size(); ++i) {
            if (markers[i].kind == MarkerKind::RecordEnd) recordEnded(markers[i]);
            if (markers[i].kind == MarkerKind::FieldValue) fieldFound(markers[i]);
            if (markers[i].kind == MarkerKind::EndOfFileMark) endOfFileMarkFound(markers[i]);
        }
        if (block.bytes.empty()) break;
        if (current_) {
            // With a size limit, the bytes after the last record may yet start the next file.
            // Bytes after a marker still to be settled may belong before a cut.
            std::int64_t limit = block.unsettledEnd >= 0 ? block.unsettledEnd : blockEnd;
            if (options_.maxBytes > 0) limit = std::min(limit, lastCut_);
            // An end-of-file mark ends the data unless a record follows it.
            if (endOfFileMark_ >= 0) limit = std::min(limit, endOfFileMark_);
            emit(*current_, limit);
        }
        host_.progressed(plan_ ? plan_->progressAt(blockEnd) : blockEnd);
    }

    // An end-of-file mark with no record after it ends the data, even before the header's end.
    const std::int64_t dataEnd = endOfFileMark_ >= 0 ? endOfFileMark_ : block.offset;
    const char* nothing =
        endOfFileMark_ >= 0 && endOfFileMark_ < headerEnd_ ? kNoHeaderEndText : kNoRecordsText;
    if (plan_) {
        if (plan_->records() == 0) return refuse(nothing);
        plan_->end(dataEnd);
        return plan_->files();
    }
    Output* last = current_ ? current_.get() : full_.get();
    if (last == nullptr) return refuse(nothing);
    emit(*last, dataEnd);  // whatever follows the last record stays with it
    finishFile(*last);
    return files_;
}

// The values are read one record at a time, each from memory that another thread wrote last.
// Reading the first byte of each at once, in a loop whose reads do not wait for one another,
// has the processor fetch them side by side rather than one after another.
void Division::touchValues(const SourceBlock& block, const std::vector<Marker>& markers,
                           std::size_t from) {
    unsigned char sum = 0;
    for (std::size_t i = from; i < markers.size(); ++i) {
        const Marker& m = markers[i];
        if (m.kind == MarkerKind::FieldValue && m.end >= block.offset &&
            m.end - block.offset < static_cast<std::int64_t>(block.bytes.size()))
            sum ^= static_cast<unsigned char>(
                block.bytes[static_cast<std::size_t>(m.end - block.offset)]);
    }
    touched_ = static_cast<unsigned char>(touched_ ^ sum);
}

void Division::noteStart(const SourceBlock& block) {
    if (start_ != Start::Unknown) return;
    std::size_t from = 0;
    if (block.offset == 0 && block.bytes.starts_with(kByteOrderMark)) from = kByteOrderMark.size();
    const std::size_t k = block.bytes.find_first_not_of(" \t\r\n", from);
    if (k != std::string_view::npos) start_ = block.bytes[k] == '<' ? Start::Tag : Start::Other;
}

void Division::takeHeader(const Marker& marker) {
    header_.clear();
    const std::int64_t bodyStart = marker.wholeLine ? marker.cut : marker.end;
    source_.copyRange(0, bodyStart, [this](std::string_view bytes) { header_.append(bytes); });
    if (!marker.wholeLine) {
        const std::string lineEnd = source_.lineEndFrom(marker.end);
        header_ += lineEnd.empty() ? "\r\n" : lineEnd;
    }
    written_ = bodyStart;
    headerEnd_ = marker.end;
    forgetValues();  // the header's fields are no record's
    headerSettled();
}

void Division::headerSettled() {
    headerFound_ = true;
    if (plan_) plan_->start(written_, header_);
}

// The first value of a watched field in the record that has just ended, its first bytes only.
std::string_view Division::valueOf(std::size_t field) {
    const auto [from, valueEnd] = valueRanges_[field];
    if (from < 0) return {};
    const std::int64_t to = std::min<std::int64_t>(
        valueEnd, from + static_cast<std::int64_t>(GroupKey::kMaxValueBytes));
    const SourceBlock& block = *block_;
    if (from >= block.offset) {
        return block.bytes.substr(static_cast<std::size_t>(from - block.offset),
                                  static_cast<std::size_t>(to - from));
    }
    std::string& value = scratch_[field];
    value.clear();
    source_.copyRange(block, from, to, [&value](std::string_view bytes) { value.append(bytes); });
    return value;
}

void Division::startFile() {
    current_ = std::make_unique<Output>();
    current_->report.path = outputName(stem_, ++files_);
    current_->bodyStart = written_;
    if (!options_.dryRun) {
        current_->file = std::make_unique<OutputFile>(current_->report.path, source_.permissions());
        current_->file->write(header_);
    }
    current_->report.bytes = static_cast<std::int64_t>(header_.size());
}

void Division::fileIsFull() {
    emit(*current_, lastCut_);
    full_ = std::move(current_);
}

void Division::finishFile(Output& out) {
    // No file is named with bytes of a log that changed while they were read.
    source_.checkUnchanged();
    if (out.file) out.file->commit();
    host_.fileEnded(out.report);
    // Files of a record or two each can take a block a long while: the window turns its event
    // loop between files too.
    host_.progressed(written_);
}

void Division::recordEnded(const Marker& marker) {
    if (endOfFileMark_ >= 0) {
        host_.warned(endOfFileMarkText(fileNameOf(source_.path()), source_.lineAt(endOfFileMark_)));
        endOfFileMark_ = -1;
    }
    const std::string_view date = dateField_ >= 0
                                      ? valueOf(static_cast<std::size_t>(dateField_)).substr(0, 8)
                                      : std::string_view();
    if (plan_) {
        keyValues_.clear();
        for (std::size_t i = 0; i < key_->fields().size(); ++i) keyValues_.push_back(valueOf(i));
        key_->name(keyValues_, groupName_);
        plan_->addRecord(groupName_, marker.cut, date, *block_);
        forgetValues();
        return;
    }
    if (full_) {
        finishFile(*full_);  // a record follows it
        full_.reset();
    }
    const auto sizeUpTo = [&](const Output& out, std::int64_t offset) {
        return static_cast<std::int64_t>(header_.size()) + (offset - out.bodyStart);
    };
    // A file that reached N records is full already: only the byte limit is left to ask.
    if (current_ && options_.maxBytes > 0 &&
        fileEndsBefore(options_, current_->report.records, sizeUpTo(*current_, lastCut_),
                       marker.cut - lastCut_)) {
        // This record would take the file over the limit: it starts the next one.
        fileIsFull();
        finishFile(*full_);
        full_.reset();
    }
    if (!current_) startFile();
    Output& out = *current_;
    ++out.report.records;
    lastCut_ = marker.cut;
    if (!date.empty()) {
        if (out.report.firstDate.empty() || date < out.report.firstDate)
            out.report.firstDate = date;
        if (date > out.report.lastDate) out.report.lastDate = date;
    }
    forgetValues();
    const std::int64_t size = sizeUpTo(out, marker.cut);
    const std::int64_t limit = options_.maxBytes;
    if (limit > 0 && out.report.records == 1 && size > limit)
        host_.warned(oversizedRecordText(fileNameOf(out.report.path),
                                         size - static_cast<std::int64_t>(header_.size()), limit));
    // Full when not even a one-byte record would fit.
    if (fileEndsBefore(options_, out.report.records, size, 1)) fileIsFull();
}

void Division::fieldFound(const Marker& marker) {
    Range& range = valueRanges_[marker.field];
    if (range.first < 0) range = {marker.end, marker.cut};
}

// Puts the source's bytes from where the last write ended up to `to` into `out`: from the block
// in hand, and what lies before it read again from the source. A dry run only counts them.
void Division::emit(Output& out, std::int64_t to) {
    if (written_ >= to) return;
    out.report.bytes += to - written_;
    if (!out.file) {
        written_ = to;
        return;
    }
    OutputFile& file = *out.file;
    source_.copyRange(*block_, written_, to,
                      [&file](std::string_view bytes) { file.write(bytes); });
    written_ = to;
}

}  // namespace

std::string sourceIsOutputText(const std::string& path) {
    return "The source " + path + " would be overwritten by an output file - nothing divided!";
}

std::string oversizedRecordText(const std::string& fileName, std::int64_t recordBytes,
                                std::int64_t limit) {
    return fileName + " holds one record of " + std::to_string(recordBytes) +
           " bytes: with the header, more than the limit of " + std::to_string(limit) + " bytes";
}

namespace {

template <typename Name>
std::vector<std::string> olderInSeries(const Name& name, std::int64_t files,
                                       const std::string& sourceRealPath) {
    std::vector<std::string> older;
    for (std::int64_t k = files + 1;; ++k) {
        const std::string path = name(k);
        if (!isFileOrLink(path)) break;
        if (canonicalPath(path) != sourceRealPath) older.push_back(path);
    }
    return older;
}

// "BASE_" or "BASE_<group>_": what the files of one series share.
std::string seriesOf(const std::string& path) {
    return path.substr(0, path.rfind('_') + 1);
}

}  // namespace

std::vector<std::string> olderOutputs(const OutputStem& stem, std::int64_t files,
                                      const std::string& sourceRealPath) {
    return olderInSeries([&](std::int64_t k) { return outputName(stem, k); }, files,
                         sourceRealPath);
}

std::vector<std::string> olderOutputs(const OutputStem& stem, const std::string& group,
                                      std::int64_t files, const std::string& sourceRealPath) {
    return olderInSeries([&](std::int64_t k) { return outputName(stem, group, k); }, files,
                         sourceRealPath);
}

std::string olderFilesText(const std::vector<std::string>& paths) {
    std::string text;
    for (std::size_t first = 0; first < paths.size();) {
        std::size_t end = first + 1;
        while (end < paths.size() && seriesOf(paths[end]) == seriesOf(paths[first])) ++end;
        if (!text.empty()) text += '\n';
        if (end - first == 1) {
            text += "1 older file from an earlier run remains: " + fileNameOf(paths[first]);
        } else {
            text += std::to_string(end - first) +
                    " older files from an earlier run remain: " + fileNameOf(paths[first]) +
                    " \xE2\x80\xA6 " + fileNameOf(paths[end - 1]);
        }
        first = end;
    }
    return text;
}

std::string sourceWithoutFolderText(const std::string& path) {
    return "The source " + path +
           " is no file in a folder, where the outputs could go - name an output folder!";
}

std::string groupNamesClashText(const std::string& one, const std::string& other) {
    return "The groups " + one + " and " + other +
           " differ only in letter case, which many file systems do not tell apart - nothing "
           "divided!";
}

std::string endOfFileMarkText(const std::string& fileName, std::int64_t line) {
    return fileName + ": line " + std::to_string(line) +
           ": an end-of-file mark (byte 0x1A) is followed by more records; they are divided too";
}

std::string plannedSummaryText(std::int64_t files) {
    return "ADIF file would be divided for " + std::to_string(files) + " files";
}

std::string summaryText(std::int64_t files) {
    return "ADIF file is divided for " + std::to_string(files) + " files";
}

std::int64_t DivisionRun::run(const std::string& sourcePath, const DivisionOptions& options,
                              RunHost& host) {
    // However the run ends, the files it replaced are let go of by then.
    struct SettleReleases {
        ~SettleReleases() { OutputFile::settleReleases(); }
    } settleReleases;
    header_.clear();
    if (sourcePath.empty()) {
        host.refused(kNoSourceText);
        return 0;
    }
    std::optional<GroupKey> key;
    std::vector<std::string> fields;
    if (!options.groupBy.empty()) {
        key = GroupKey::parse(options.groupBy);
        if (!key) throw std::invalid_argument("not a group key: " + options.groupBy);
        fields = key->fields();
    }
    if (options.dryRun && std::find(fields.begin(), fields.end(), "qso_date") == fields.end())
        fields.push_back("qso_date");
    SourceReader source(blockSize_);
    source.watchFields(fields);
    source.open(sourcePath);
    // The outputs are named after the file the log is, which a path through /dev or /proc is
    // not: they go beside it, or, where it has no folder of its own, only into one given.
    std::string named = namingPath(sourcePath);
    if (named.empty() && options.outputFolder.empty()) {
        host.refused(sourceWithoutFolderText(sourcePath));
        return 0;
    }
    OutputStem stem = splitSourcePath(named.empty() ? sourcePath : named);
    if (!options.outputFolder.empty())
        stem.baseName = joinPath(options.outputFolder, fileNameOf(stem.baseName));
    // Replacing an output must never replace the source.
    const std::string clash = outputThatIsSource(sourcePath, stem, key.has_value());
    if (!clash.empty()) {
        host.refused(sourceIsOutputText(clash));
        return 0;
    }
    if (!options.outputFolder.empty() && !options.dryRun) makeFolder(options.outputFolder);
    host.started(source.size());
    std::optional<GroupPlan> plan;
    if (key) plan.emplace(source, stem, options, host);
    const std::int64_t files = Division(source, stem, options, host, header_, fields,
                                        key ? &*key : nullptr, plan ? &*plan : nullptr)
                                   .run();
    if (files > 0 && plan) {
        if (options.dryRun) {
            plan->report();
        } else {
            plan->write();
        }
    }
    if (files > 0) {
        // A dry run, too, tells of older files: they would remain after a real one.
        const std::vector<std::string> older =
            plan ? plan->olderOutputs(canonicalPath(sourcePath))
                 : olderOutputs(stem, files, canonicalPath(sourcePath));
        if (!older.empty()) host.olderFilesFound(older);
        source.checkUnchanged();  // a dry run's plan, too, holds only for the log as it was
        host.finished(files);
    }
    return files;
}

int scaleProgress(std::int64_t position, std::int64_t maximum, int steps) {
    if (maximum <= 0 || position <= 0 || steps <= 0) return 0;
    if (position >= maximum) return steps;
    // position * steps / maximum by long division, one bit of `steps` at a time, so that no
    // product overflows: every remainder stays below maximum < 2^63.
    const auto m = static_cast<std::uint64_t>(maximum);
    const auto p = static_cast<std::uint64_t>(position);
    std::uint64_t quotient = 0, remainder = 0;
    for (int bit = 30; bit >= 0; --bit) {
        quotient <<= 1;
        remainder <<= 1;
        if (remainder >= m) {
            ++quotient;
            remainder -= m;
        }
        if ((steps >> bit) & 1) {
            remainder += p;
            if (remainder >= m) {
                ++quotient;
                remainder -= m;
            }
        }
    }
    return static_cast<int>(quotient);
}

}  // namespace splintra

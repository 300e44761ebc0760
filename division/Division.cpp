#include "Division.h"

#include <memory>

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
    Division(SourceReader& source, const OutputStem& stem, const DivisionOptions& options,
             RunHost& host, std::string& header)
        : source_(source), stem_(stem), options_(options), host_(host), header_(header) {}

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
    void takeHeader(const Marker& marker);
    void recordEnded(const Marker& marker);
    void fieldFound(const Marker& marker);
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
    std::int64_t files_ = 0;
    std::string recordDate_;  // the QSO_DATE of the record being read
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
                if (m.kind == MarkerKind::FieldValue) continue;
                if (m.end > kMax) return refuse(kNoHeaderEndText);
                if (m.kind == MarkerKind::HeaderEnd) {
                    takeHeader(m);
                } else if (start_ == Start::Tag) {
                    // No header: this is the first record's end.
                    headerFound_ = true;
                    header_.clear();
                    recordEnded(m);
                }
            }
            if (!headerFound_) {
                const bool mayStillEnd = block.unsettledEnd >= 0 && block.unsettledEnd <= kMax;
                if (block.bytes.empty() || (blockEnd >= kMax && !mayStillEnd))
                    return refuse(kNoHeaderEndText);
                continue;
            }
        }
        for (; i < markers.size(); ++i) {
            if (markers[i].kind == MarkerKind::RecordEnd) recordEnded(markers[i]);
            if (markers[i].kind == MarkerKind::FieldValue) fieldFound(markers[i]);
        }
        if (block.bytes.empty()) break;
        if (current_) {
            // With a size limit, the bytes after the last record may yet start the next file.
            // Bytes after a marker still to be settled may belong before a cut.
            std::int64_t limit = block.unsettledEnd >= 0 ? block.unsettledEnd : blockEnd;
            if (options_.maxBytes > 0) limit = std::min(limit, lastCut_);
            emit(*current_, limit);
        }
        host_.progressed(blockEnd);
    }

    Output* last = current_ ? current_.get() : full_.get();
    if (last == nullptr) return refuse(kNoRecordsText);
    emit(*last, block.offset);  // whatever follows the last record stays with it
    finishFile(*last);
    return files_;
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
    headerFound_ = true;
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
    if (out.file) out.file->commit();
    host_.fileEnded(out.report);
}

void Division::recordEnded(const Marker& marker) {
    if (full_) {
        finishFile(*full_);  // a record follows it
        full_.reset();
    }
    const std::int64_t limit = options_.maxBytes;
    const auto sizeWith = [&](const Output& out) {
        return static_cast<std::int64_t>(header_.size()) + (marker.cut - out.bodyStart);
    };
    if (current_ && limit > 0 && sizeWith(*current_) > limit) {
        // This record would take the file over the limit: it starts the next one.
        fileIsFull();
        finishFile(*full_);
        full_.reset();
    }
    if (!current_) startFile();
    Output& out = *current_;
    ++out.report.records;
    lastCut_ = marker.cut;
    if (!recordDate_.empty()) {
        if (out.report.firstDate.empty()) out.report.firstDate = recordDate_;
        out.report.lastDate = recordDate_;
        recordDate_.clear();
    }
    if (limit > 0 && out.report.records == 1 && sizeWith(out) > limit) {
        host_.warned(fileNameOf(out.report.path) + " holds one record of " +
                     std::to_string(marker.cut - out.bodyStart) + " bytes: with the header, " +
                     "more than the limit of " + std::to_string(limit) + " bytes");
    }
    const bool recordsReached =
        options_.recordsPerFile > 0 && out.report.records == options_.recordsPerFile;
    if (recordsReached || (limit > 0 && sizeWith(out) >= limit)) fileIsFull();
}

// The first QSO_DATE of each record, for a dry run's report.
void Division::fieldFound(const Marker& marker) {
    if (!recordDate_.empty()) return;
    const std::int64_t to = std::min(marker.cut, marker.end + 8);
    const SourceBlock& block = *block_;
    const std::int64_t blockEnd = block.offset + static_cast<std::int64_t>(block.bytes.size());
    if (marker.end >= block.offset && to <= blockEnd) {
        recordDate_.assign(block.bytes.substr(static_cast<std::size_t>(marker.end - block.offset),
                                              static_cast<std::size_t>(to - marker.end)));
    } else {
        source_.copyRange(marker.end, std::min(to, blockEnd),
                          [this](std::string_view bytes) { recordDate_.append(bytes); });
    }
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
    const SourceBlock& block = *block_;
    if (written_ < block.offset) {
        const std::int64_t upTo = std::min(to, block.offset);
        OutputFile& file = *out.file;
        source_.copyRange(written_, upTo, [&file](std::string_view bytes) { file.write(bytes); });
        written_ = upTo;
    }
    if (written_ < to) {
        out.file->write(block.bytes.substr(static_cast<std::size_t>(written_ - block.offset),
                                           static_cast<std::size_t>(to - written_)));
        written_ = to;
    }
}

}  // namespace

std::string sourceIsOutputText(const std::string& path) {
    return "The source " + path + " would be overwritten by an output file - nothing divided!";
}

std::string summaryText(std::int64_t files) {
    return "ADIF file is divided for " + std::to_string(files) + " files";
}

std::int64_t DivisionRun::run(const std::string& sourcePath, const DivisionOptions& options,
                              RunHost& host) {
    header_.clear();
    if (sourcePath.empty()) {
        host.refused(kNoSourceText);
        return 0;
    }
    OutputStem stem = splitSourcePath(sourcePath);
    if (!options.outputFolder.empty()) {
        std::string folder = options.outputFolder;
        if (folder.back() != '/') folder += '/';
        stem.baseName = folder + fileNameOf(stem.baseName);
    }
    SourceReader source(blockSize_);
    if (options.dryRun) source.watchFields({"qso_date"});
    source.open(sourcePath);
    // Replacing an output must never replace the source: a link named like the log may
    // point at one of its own outputs.
    const std::string real = canonicalPath(sourcePath);
    const std::string folder = canonicalPath(outputFolder(stem).empty() ? "." : outputFolder(stem));
    const std::string parent = real.substr(0, std::max<std::size_t>(real.rfind('/'), 1));
    if (!real.empty() && parent == folder && isOutputName(stem, fileNameOf(real))) {
        host.refused(sourceIsOutputText(real));
        return 0;
    }
    if (!options.outputFolder.empty() && !options.dryRun) makeFolder(options.outputFolder);
    host.started(source.size());
    const std::int64_t files = Division(source, stem, options, host, header_).run();
    if (files > 0) host.finished(files);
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

#include "Division.h"

#include <memory>

#include "Naming.h"
#include "OutputFile.h"
#include "Paths.h"

namespace splintra {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One run: reads the source's blocks in order and decides where every output file ends.
// An output file is created at its first record's end; until then its bytes are left in the
// source and read again from there, so a log without records leaves nothing behind.
class Division {
  public:
    Division(SourceReader& source, const OutputStem& stem, std::int64_t recordsPerFile,
             RunHost& host, std::string& header)
        : source_(source), stem_(stem), n_(recordsPerFile), host_(host), header_(header) {}

    std::int64_t run();

  private:
    enum class Start { Unknown, Tag, Other };

    std::int64_t refuse(const char* message) {
        host_.refused(message);
        return 0;
    }
    void noteStart(const SourceBlock& block);
    void takeHeader(const Marker& marker);
    void recordEnded(const Marker& marker);
    void emit(OutputFile& out, std::int64_t to);

    SourceReader& source_;
    const OutputStem& stem_;
    const std::int64_t n_;
    RunHost& host_;
    std::string& header_;

    const SourceBlock* block_ = nullptr;
    Start start_ = Start::Unknown;
    bool headerFound_ = false;
    std::int64_t written_ = 0;  // the source offset up to which bytes went to a file
    std::int64_t files_ = 0;
    std::int64_t records_ = 0;  // in the current file
    std::unique_ptr<OutputFile> current_;
    std::unique_ptr<OutputFile> full_;  // holds N records; committed once another record ends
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
        }
        if (block.bytes.empty()) break;
        // Bytes after a marker still to be settled may belong before a cut: they wait.
        if (current_) emit(*current_, block.unsettledEnd >= 0 ? block.unsettledEnd : blockEnd);
        host_.progressed(blockEnd);
    }

    OutputFile* last = current_ ? current_.get() : full_.get();
    if (last == nullptr) return refuse(kNoRecordsText);
    emit(*last, block.offset);  // whatever follows the last record stays with it
    last->commit();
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

void Division::recordEnded(const Marker& marker) {
    if (full_) {
        full_->commit();
        full_.reset();
    }
    if (!current_) {
        current_ =
            std::make_unique<OutputFile>(outputName(stem_, ++files_), source_.permissions());
        current_->write(header_);
        records_ = 0;
    }
    if (n_ > 0 && ++records_ == n_) {
        emit(*current_, marker.cut);
        full_ = std::move(current_);
    }
}

// Writes the source's bytes from where the last write ended up to `to`: from the block in hand,
// and what lies before it read again from the source.
void Division::emit(OutputFile& out, std::int64_t to) {
    const SourceBlock& block = *block_;
    if (written_ < block.offset && written_ < to) {
        const std::int64_t upTo = std::min(to, block.offset);
        source_.copyRange(written_, upTo, [&out](std::string_view bytes) { out.write(bytes); });
        written_ = upTo;
    }
    if (written_ < to) {
        out.write(block.bytes.substr(static_cast<std::size_t>(written_ - block.offset),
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

std::int64_t DivisionRun::run(const std::string& sourcePath, std::int64_t recordsPerFile,
                              RunHost& host) {
    header_.clear();
    if (sourcePath.empty()) {
        host.refused(kNoSourceText);
        return 0;
    }
    const OutputStem stem = splitSourcePath(sourcePath);
    SourceReader source(blockSize_);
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
    host.started(source.size());
    const std::int64_t files = Division(source, stem, recordsPerFile, host, header_).run();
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

#include "SourceWalk.h"

#include <algorithm>

#include "Ascii.h"
#include "Findings.h"
#include "Paths.h"
#include "ReadTexts.h"
#include "RecordSink.h"
#include "WalkRepair.h"

namespace splintra {

SourceWalk::SourceWalk(LogSource& source, RecordSink& sink, RunHost& host,
                       std::size_t watchedFields, WalkRepair* repair)
    : source_(source),
      sink_(sink),
      repair_(repair),
      takesMarkers_(repair != nullptr && repair->takesMarkers()),
      host_(host),
      values_(source, watchedFields),
      watching_(watchedFields > 0),
      sinkReadsMarkers_(sink.readsMarkers()),
      plain_(!takesMarkers_ && !sinkReadsMarkers_) {}

std::optional<Refusal> SourceWalk::walk(RunResult& result) {
    std::optional<Refusal> refusal = walkAll(result);
    if (refusal && repair_) repair_->runRefused();
    return refusal;
}

std::optional<Refusal> SourceWalk::walkAll(RunResult& result) {
    constexpr std::int64_t kMax = kMaxHeaderBytes;
    const Refusal noHeaderEnd{Refusal::Kind::NoHeaderEnd, noHeaderEndText(source_.path())};
    const Refusal noRecords{Refusal::Kind::NoRecords, kNoRecordsText};
    SourceBlock& block = block_;
    while (source_.next(block)) {
        const std::vector<Marker>& markers = *block.markers;
        const std::int64_t blockEnd = block.offset + static_cast<std::int64_t>(block.bytes.size());
        std::size_t i = 0;
        if (!headerFound_) {
            noteStart(block);
            for (; i < markers.size() && !headerFound_; ++i) {
                const Marker* taken = this->taken(markers[i], block);
                if (taken == nullptr) continue;
                const Marker& m = *taken;
                sink_.markerRead(m, block);
                if (m.kind == MarkerKind::BadTag) continue;
                if (m.kind == MarkerKind::FieldValue) {
                    values_.found(m);
                    continue;
                }
                if (m.kind == MarkerKind::EndOfFileMark) {
                    endOfFileMarkFound(m);
                    continue;
                }
                if (m.end > kMax) return noHeaderEnd;
                if (m.kind == MarkerKind::HeaderEnd) {
                    takeHeader(m);
                } else if (start_ == Start::Tag) {
                    // No header: this is the first record's end.
                    headerFound_ = true;
                    if (repair_) repair_->headerEnded(0, header_);
                    sink_.headerEnded(0, header_);
                    if (!recordEnded(m, block)) return sink_.refusal();
                } else {
                    endOfFileMark_ = -1;  // an <eor> in the header's text follows it: data
                }
            }
            if (!headerFound_) {
                const bool mayStillEnd = block.holdFrom >= 0 && block.holdFrom <= kMax;
                if (block.bytes.empty() || (blockEnd >= kMax && !mayStillEnd)) return noHeaderEnd;
                continue;
            }
        }
        if (watching_) touchValues(block, i);
        const bool walked = plain_ ? walkMarkers<true>(block, i) : walkMarkers<false>(block, i);
        if (!walked) return sink_.refusal();
        if (block.bytes.empty()) break;
        // Bytes after a marker still to be settled may belong before a cut; an end-of-file mark
        // ends the data unless a record follows it.
        std::int64_t settled = block.holdFrom >= 0 ? block.holdFrom : blockEnd;
        if (endOfFileMark_ >= 0) settled = std::min(settled, endOfFileMark_);
        sink_.blockWalked(block, settled);
        host_.progressed(sink_.progressAt(blockEnd));
    }

    // An end-of-file mark with no record after it ends the data, even before the header's end.
    if (records_ == 0)
        return endOfFileMark_ >= 0 && endOfFileMark_ < headerEnd_ ? noHeaderEnd : noRecords;
    if (endOfFileMark_ >= 0 && block.fieldsRead > fieldsBeforeMark_) {
        // Fields follow the mark, but no record: they are not divided.
        host_.warned(fieldsAfterEndOfFileMarkText(fileNameOf(source_.path()),
                                                  source_.lineAt(endOfFileMark_)));
        sink_.endOfFileMarkPassed(endOfFileMark_, false);
    }
    if (block.endedInsideTag >= 0 &&
        (endOfFileMark_ < 0 || block.endedInsideTag < endOfFileMark_)) {
        // A download cut short: its last bytes stay in the last file, but the user is told.
        std::string tag;
        host_.warned(endsInsideTagText(
            fileNameOf(source_.path()),
            quotedBytes(source_.bytesAt(block, block.endedInsideTag, source_.size(), tag))));
    }
    std::int64_t dataEnd = endOfFileMark_ >= 0 ? endOfFileMark_ : block.offset;
    const std::int64_t fieldsInData = endOfFileMark_ >= 0 ? fieldsBeforeMark_ : block.fieldsRead;
    if (repair_ && fieldsInData > fieldsAtLastCut_) {
        // Fields with no <eor> after them at the end: set aside, not left in the last file.
        repair_->tailSetAside(records_ + 1, lastCut_, dataEnd, block);
        dataEnd = lastCut_;
    }
    if (kept_ == 0) {  // every record was set aside, or left out
        if (repair_)
            if (std::optional<Refusal> why = repair_->noneKept()) return why;
        return noRecords;
    }
    if (tally_ && fieldsInData > fieldsAtLastCut_ && !tally_->tailGoesWithRecordBefore(lastCut_))
        ++faults_.broken;
    result = sink_.dataEnded(dataEnd);
    result.records = records_;
    if (repair_) repair_->dataEnded(result.repair);
    result.header = header_;
    result.faults = faults_;
    return std::nullopt;
}

template <bool kPlain>
bool SourceWalk::walkMarkers(const SourceBlock& block, std::size_t i) {
    const std::vector<Marker>& markers = *block.markers;
    for (; i < markers.size(); ++i) {
        const Marker* taken = kPlain ? &markers[i] : this->taken(markers[i], block);
        if (taken == nullptr) continue;
        const Marker& m = *taken;
        if (!kPlain && sinkReadsMarkers_) sink_.markerRead(m, block);
        if (m.kind == MarkerKind::FieldValue) {
            values_.found(m);
        } else if (m.kind == MarkerKind::RecordEnd) {
            if (!recordEnded(m, block)) return false;
        } else if (m.kind == MarkerKind::EndOfFileMark) {
            endOfFileMarkFound(m);
        }
    }
    return true;
}

// The values are read one record at a time, each from memory that another thread wrote last.
// Reading the first byte of each at once, in a loop whose reads do not wait for one another,
// has the processor fetch them side by side rather than one after another.
void SourceWalk::touchValues(const SourceBlock& block, std::size_t from) {
    const std::vector<Marker>& markers = *block.markers;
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

void SourceWalk::noteStart(const SourceBlock& block) {
    if (start_ != Start::Unknown) return;
    std::size_t from = 0;
    if (block.offset == 0 && block.bytes.starts_with(kByteOrderMark)) from = kByteOrderMark.size();
    const std::size_t k = block.bytes.find_first_not_of(" \t\r\n", from);
    if (k != std::string_view::npos) start_ = block.bytes[k] == '<' ? Start::Tag : Start::Other;
}

void SourceWalk::takeHeader(const Marker& marker) {
    const std::int64_t bodyStart = marker.wholeLine ? marker.cut : marker.end;
    if (repair_) repair_->headerEnded(bodyStart, header_);  // the header is copied as it is
    if (tally_) tally_->headerEnded();
    source_.copyRange(0, bodyStart, [this](std::string_view bytes) { header_.append(bytes); });
    if (!marker.wholeLine) {
        const std::string lineEnd = source_.lineEndFrom(marker.end);
        header_ += lineEnd.empty() ? "\r\n" : lineEnd;
    }
    headerEnd_ = marker.end;
    values_.clear();  // the header's fields are no record's
    headerFound_ = true;
    lastCut_ = bodyStart;
    sink_.headerEnded(bodyStart, header_);
}

bool SourceWalk::recordEnded(const Marker& marker, const SourceBlock& block) {
    if (endOfFileMark_ >= 0) {
        host_.warned(endOfFileMarkText(fileNameOf(source_.path()), source_.lineAt(endOfFileMark_)));
        sink_.endOfFileMarkPassed(endOfFileMark_, true);
        endOfFileMark_ = -1;
    }
    ++records_;
    const std::int64_t start = lastCut_;
    lastCut_ = marker.cut;
    fieldsAtLastCut_ = marker.nextEnd;
    bool goesOn = true;
    // What a mending would do with the record, counted only where it goes into a file.
    bool broken = false;
    std::int64_t mendable = 0;
    if (tally_ && !tally_->sound(start)) {
        const RecordJudge::Ending ending = tally_->ended(start);
        broken = ending.fault.has_value();
        if (!ending.setAside) mendable = ending.mends;
    }
    values_.recordEndedIn(block);
    if (repair_ && repair_->recordEnded(records_, start, marker.cut, values_, block)) {
        sink_.recordSetAside(marker.cut, block);
    } else {
        ++kept_;
        if (broken) ++faults_.broken;
        faults_.mendable += mendable;
        goesOn = sink_.recordEnded(marker.cut, values_, block);
        if (goesOn && kept_ == 1 && repair_) repair_->firstRecordKept();
    }
    if (watching_) values_.clear();
    return goesOn;
}

const Marker* SourceWalk::takenByRepair(const Marker& m, const SourceBlock& block) {
    mended_ = m;
    return repair_->take(mended_, block) ? &mended_ : nullptr;
}

}  // namespace splintra

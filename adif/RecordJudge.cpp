#include "RecordJudge.h"

#include <algorithm>

#include "AdifScanner.h"
#include "FindingPlace.h"
#include "LogSource.h"

namespace splintra {

RecordJudge::Verdict RecordJudge::judged(const Marker& m, const SourceBlock& block,
                                         std::optional<MendedField>& mended) {
    if (m.start < mendedUntil_) return Verdict::NoMarker;
    const bool field = m.kind == MarkerKind::FieldValue;
    if (!field && m.kind != MarkerKind::BadTag) return Verdict::AsItIs;
    if (field && m.flags == 0) return Verdict::AsItIs;
    if (field) {
        mended = mendField(source_, block, m);
        if (mended) {
            mendedUntil_ = m.end + static_cast<std::int64_t>(mended->reading.bytes);
            ++recordMends_;
            return Verdict::Mend;
        }
        // A value longer than its length that no reading explains is kept as it is.
        if ((m.flags & Marker::kLonger) != 0) return Verdict::AsItIs;
    }
    std::string tagBytes, nextBytes;
    const std::string_view tag = source_.bytesAt(block, m.start, field ? m.end : m.cut, tagBytes);
    const auto stated = field ? statedLength(tag) : std::nullopt;
    if (stated && (m.flags & Marker::kIntoNextTag) != 0 && (m.flags & Marker::kPastEnd) == 0)
        coverUntil_ = std::max(coverUntil_, m.end + static_cast<std::int64_t>(stated->length));
    // Of the faults that set a record aside, its first is told.
    if (fault_) return Verdict::AsItIs;
    if (!field) {
        TagFault broken = brokenTagFault(m, tag);
        fault_ = Fault{m.start, broken.kind, std::move(broken.field), std::move(broken.text)};
        return Verdict::AsItIs;
    }
    const std::string name = quotedBytes(nameIn(tag));
    const std::string_view digits =
        stated ? tag.substr(stated->digitsAt, stated->digitsEnd - stated->digitsAt)
               : std::string_view();
    if ((m.flags & Marker::kHoldsRecordEnd) != 0) {
        // The record goes on to the next <eor> after the value: set aside whole, as one.
        const std::string eor =
            quotedBytes(source_.bytesAt(block, m.nextEnd, m.nextEnd + 5, nextBytes));
        fault_ = Fault{m.start, FindingKind::LengthHoldsRecordEnd, name,
                       findingMessage(FindingKind::LengthHoldsRecordEnd, {digits, eor})};
    } else if ((m.flags & Marker::kPastEnd) != 0) {
        fault_ = Fault{m.start, FindingKind::LengthPastEnd, name,
                       findingMessage(FindingKind::LengthPastEnd, {digits})};
    } else {
        const std::string next = quotedBytes(source_.bytesAt(block, m.cut, m.nextEnd, nextBytes));
        fault_ = Fault{m.start, FindingKind::LengthIntoNextTag, name,
                       findingMessage(FindingKind::LengthIntoNextTag, {digits, next})};
    }
    return Verdict::AsItIs;
}

void RecordJudge::headerEnded() {
    fault_.reset();
    coverUntil_ = coveredUntil_ = -1;
    recordMends_ = 0;
}

void RecordJudge::forgetRecord() {
    fault_.reset();
    recordMends_ = 0;
    coverUntil_ = -1;
}

RecordJudge::Ending RecordJudge::ended(std::int64_t start) {
    Ending ending;
    if (!fault_ && start < coveredUntil_) {
        // It starts inside the stated value of a length set aside that took in an <eor>: the
        // QSO may go on here, so it goes with the record before, as one.
        ending.setAside = true;
    } else if (!fault_) {
        ending.mends = recordMends_;
    } else {
        ending.setAside = true;
        ending.fault = std::move(fault_);
        coveredUntil_ = std::max(coveredUntil_, coverUntil_);
    }
    forgetRecord();
    return ending;
}

std::optional<RecordJudge::Fault> RecordJudge::tailEnded(std::int64_t start, std::int64_t end) {
    forgetRecord();
    if (start < coveredUntil_) return std::nullopt;
    // Where the fields start: the first "<" after the last record.
    const std::string tail = source_.bytesAt(start, end);
    const std::size_t first = std::min(tail.find('<'), tail.size());
    return Fault{start + static_cast<std::int64_t>(first), FindingKind::NoRecordEnd, "",
                 findingMessage(FindingKind::NoRecordEnd, {})};
}

}  // namespace splintra

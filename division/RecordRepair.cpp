#include "RecordRepair.h"

#include <algorithm>

#include "LengthReading.h"
#include "LogSource.h"
#include "Outputs.h"
#include "Paths.h"

namespace splintra {

RecordRepair::RecordRepair(LogSource& source, const OutputStem& stem, Outputs* outputs,
                           RunHost& host)
    : source_(source), path_(rejectedPath(stem)), outputs_(outputs), host_(host), places_(source) {}

RecordRepair::~RecordRepair() = default;

std::string RecordRepair::rejectedPath(const OutputStem& stem) {
    return rejectedName(stem);
}

bool RecordRepair::take(Marker& m, const SourceBlock& block) {
    if (m.start < mendedUntil_) return false;
    const bool field = m.kind == MarkerKind::FieldValue;
    if (!field && m.kind != MarkerKind::BadTag) return true;
    if (field && (m.flags == 0 || mend(m, block))) return true;
    // A value longer than its length that no reading explains is kept as it is.
    if (field && (m.flags & Marker::kLonger) != 0) return true;
    std::string tagBytes, nextBytes;
    const std::string_view tag = source_.bytesAt(block, m.start, field ? m.end : m.cut, tagBytes);
    const auto stated = field ? statedLength(tag) : std::nullopt;
    if (stated && (m.flags & Marker::kIntoNextTag) != 0 && (m.flags & Marker::kPastEnd) == 0)
        coverUntil_ = std::max(coverUntil_, m.end + static_cast<std::int64_t>(stated->length));
    // Of the faults that set a record aside, its first is told.
    if (fault_) return true;
    if (!field) {
        TagFault broken = brokenTagFault(m, tag);
        fault_ = Fault{m.start, broken.kind, std::move(broken.field), std::move(broken.text)};
        return true;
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
    return true;
}

bool RecordRepair::mend(Marker& m, const SourceBlock& block) {
    const std::optional<MendedField> mended = mendField(source_, block, m);
    if (!mended) return false;
    source_.mend(mended->digitsFrom, mended->digitsTo,
                 static_cast<std::uint32_t>(mended->reading.bytes));
    m.cut = m.end + static_cast<std::int64_t>(mended->reading.bytes);
    m.flags = 0;
    mendedUntil_ = m.cut;
    ++recordMends_;
    return true;
}

void RecordRepair::headerEnded(std::int64_t offset, const std::string& header) {
    header_ = &header;
    if (offset == 0) return;  // no header: what was noted is the first record's
    source_.forgetMends(0, offset);
    fault_.reset();
    coverUntil_ = coveredUntil_ = -1;
    recordMends_ = 0;
}

bool RecordRepair::recordEnded(std::int64_t record, std::int64_t start, std::int64_t cut,
                               const SourceBlock& block) {
    if (!fault_ && start < coveredUntil_) {
        // It starts inside the stated value of a length set aside that took in an <eor>: the
        // QSO may go on here, so it goes with the record before, as one.
        setAside(record, start, cut, nullptr, block);
        return true;
    }
    if (!fault_) {
        if (recordMends_ > 0) {
            mendedLengths_ += recordMends_;
            ++mendedRecords_;
        }
        recordMends_ = 0;
        coverUntil_ = -1;
        return false;
    }
    const Fault fault = std::move(*fault_);
    setAside(record, start, cut, &fault, block);
    return true;
}

void RecordRepair::tailSetAside(std::int64_t record, std::int64_t start, std::int64_t end,
                                const SourceBlock& block) {
    // Where the fields start: the first "<" after the last record.
    const std::string tail = source_.bytesAt(start, end);
    const std::size_t first = std::min(tail.find('<'), tail.size());
    const Fault fault{start + static_cast<std::int64_t>(first), FindingKind::NoRecordEnd, "",
                      findingMessage(FindingKind::NoRecordEnd, {})};
    setAside(record, start, end, start < coveredUntil_ ? nullptr : &fault, block);
}

void RecordRepair::setAside(std::int64_t record, std::int64_t start, std::int64_t end,
                            const Fault* fault, const SourceBlock& block) {
    source_.forgetMends(start, end);
    fault_.reset();
    recordMends_ = 0;
    if (fault != nullptr) {
        tell(record, *fault, block);
        coveredUntil_ = std::max(coveredUntil_, coverUntil_);
    }
    coverUntil_ = -1;
    if (outputs_ && !rejected_) {
        rejected_ = outputs_->create(path_, source_.permissions());
        rejected_->write(*header_);
    }
    if (rejected_) {
        Output& out = *rejected_;
        source_.copyRange(block, start, end, [&out](std::string_view b) { out.write(b); });
    }
    if (fault != nullptr) ++rejectedRecords_;
    rejectedBytes_ += end - start;
}

void RecordRepair::tell(std::int64_t record, const Fault& fault, const SourceBlock& block) {
    const Place place = places_.placeOf(fault.at, block);
    const Finding finding{fault.kind, place.line, place.column, record, fault.field, fault.text};
    std::string line = findingText(source_.path(), finding);
    if (kept_) return host_.recordSetAside(line + setAsideWords());
    told_.push_back(std::move(line));
}

void RecordRepair::firstRecordKept() {
    kept_ = true;
    for (const std::string& line : told_) host_.recordSetAside(line + setAsideWords());
    told_.clear();
}

void RecordRepair::runRefused() {
    for (const std::string& line : told_) host_.recordSetAside(line);
    told_.clear();
}

void RecordRepair::dataEnded(RepairReport& report) {
    report.repaired = true;
    report.mendedLengths = mendedLengths_;
    report.mendedRecords = mendedRecords_;
    report.setAside = rejectedRecords_;
    if (rejectedRecords_ == 0) return;
    report.rejectedPath = path_;
    source_.checkUnchanged();
    if (rejected_) rejected_->commit();
    FileReport file;
    file.path = path_;
    file.records = rejectedRecords_;
    file.bytes = static_cast<std::int64_t>(header_->size()) + rejectedBytes_;
    host_.fileEnded(file);
}

}  // namespace splintra

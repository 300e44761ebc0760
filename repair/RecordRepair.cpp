/*
 * Mends field lengths that another reading explains and sets whole records aside when a fault
 * remains. The markers of a record go through take, which mends or notes a fault; recordEnded then
 * counts the mends or hands the record to setAside. headerEnded has to come before a record is set
 * aside, since the kept header opens the rejected file. dataEnded fills in the report and commits
 * that file. Without outputs the records are still counted and told, but not written.
 */
#include "RecordRepair.h"

#include <algorithm>

#include "LengthReading.h"
#include "LogSource.h"
#include "Outputs.h"
#include "Paths.h"

namespace splintra {

namespace {

// The name in a tag's bytes: up to its ":" or ">".
std::string_view nameIn(std::string_view tag) {
    // "<CALL:5>" has its ":" at 5, so 4 bytes from 1 give "CALL". In a tag with neither ":" nor
    // ">" the count is huge and the name runs to the end.
    return tag.substr(1, tag.find_first_of(":>") - 1);
}

}  // namespace

RecordRepair::RecordRepair(LogSource& source, const OutputStem& stem, Outputs* outputs,
                           RunHost& host)
    : source_(source), path_(rejectedPath(stem)), outputs_(outputs), host_(host) {}

RecordRepair::~RecordRepair() = default;

std::string RecordRepair::rejectedPath(const OutputStem& stem) {
    return stem.baseName + "_rejected" + stem.extension;
}

bool RecordRepair::take(Marker& m, const SourceBlock& /*block*/) {
    // A "<" inside a value just mended is data. With a mend reaching to 112, a marker at 105 is
    // turned away and one at 112 is taken.
    if (m.start < mendedUntil_) return false;
    if (m.kind == MarkerKind::BadTag) {
        const std::string tag = source_.bytesAt(m.start, m.cut);
        const FindingKind kind = (m.flags & Marker::kCloses) != 0 ? FindingKind::LengthNotNumber
                                                                  : FindingKind::UnclosedTag;
        noteFault(m.start, kind, quotedBytes(nameIn(tag)),
                  findingMessage(kind, {quotedBytes(tag)}));
        return true;
    }
    // mend stands last in the condition, so it is tried just for a field value that carries a
    // flag.
    if (m.kind != MarkerKind::FieldValue || m.flags == 0 || mend(m)) return true;
    // A value longer than its length that no reading explains is kept as it is.
    if ((m.flags & Marker::kLonger) != 0) return true;
    const std::string tag = source_.bytesAt(m.start, m.end);
    const auto stated = statedLength(tag);
    const std::string digits =
        stated ? tag.substr(stated->digitsAt, stated->digitsEnd - stated->digitsAt) : std::string();
    if ((m.flags & Marker::kPastEnd) != 0) {
        noteFault(m.start, FindingKind::LengthPastEnd, quotedBytes(nameIn(tag)),
                  findingMessage(FindingKind::LengthPastEnd, {digits}));
    } else {
        noteFault(m.start, FindingKind::LengthIntoNextTag, quotedBytes(nameIn(tag)),
                  findingMessage(FindingKind::LengthIntoNextTag,
                                 {digits, quotedBytes(source_.bytesAt(m.cut, m.nextEnd))}));
    }
    return true;
}

bool RecordRepair::mend(Marker& m) {
    const std::optional<MendedField> mended = mendField(source_, m);
    if (!mended) return false;
    source_.mend(m.start, m.end, mended->tag);
    // The value now ends where the new reading says: a tag ending at 40 with 7 bytes moves the cut
    // to 47. Clearing the flags lets the caller go on as with a sound field.
    m.cut = m.end + static_cast<std::int64_t>(mended->reading.bytes);
    m.flags = 0;
    mendedUntil_ = m.cut;
    ++recordMends_;
    return true;
}

void RecordRepair::noteFault(std::int64_t at, FindingKind kind, std::string field,
                             std::string text) {
    // The first fault of a record stands for it; later ones are dropped, so a record is told once.
    if (!fault_) fault_ = Fault{at, kind, std::move(field), std::move(text)};
}

void RecordRepair::headerEnded(std::int64_t offset, const std::string& header) {
    // Kept as a pointer, so the caller's string must live until dataEnded has read its size.
    header_ = &header;
    // Mends and faults met within the header must not count against the first record.
    source_.forgetMends(0, offset);
    fault_.reset();
    recordMends_ = 0;
}

bool RecordRepair::recordEnded(std::int64_t record, std::int64_t start, std::int64_t cut,
                               const SourceBlock& /*block*/) {
    if (!fault_) {
        // Mends count once their record is kept; those of a record set aside are dropped in
        // setAside.
        if (recordMends_ > 0) {
            mendedLengths_ += recordMends_;
            ++mendedRecords_;
        }
        recordMends_ = 0;
        return false;
    }
    // Moved out first: setAside resets fault_, and a reference into it would then dangle.
    const Fault fault = std::move(*fault_);
    setAside(record, start, cut, fault);
    return true;
}

void RecordRepair::tailSetAside(std::int64_t record, std::int64_t start, std::int64_t end,
                                const SourceBlock& /*block*/) {
    // Where the fields start: the first "<" after the last record.
    const std::string tail = source_.bytesAt(start, end);
    // For a tail "\n<CALL:4>W1AW" starting at 900 the fault lies at 901; without a "<" it lies at
    // the tail's end.
    const std::size_t first = std::min(tail.find('<'), tail.size());
    setAside(record, start, end,
             Fault{start + static_cast<std::int64_t>(first), FindingKind::NoRecordEnd, "",
                   findingMessage(FindingKind::NoRecordEnd, {})});
}

void RecordRepair::setAside(std::int64_t record, std::int64_t start, std::int64_t end,
                            const Fault& fault) {
    // Dropped before the range is copied below, because a record is set aside byte for byte.
    source_.forgetMends(start, end);
    fault_.reset();
    recordMends_ = 0;

    // The fault's place, the lines counted on from the last one's.
    if (fault.at < lines_.offset()) lines_ = LineCount();
    // Pieces of at most 64 KiB keep a distant fault from pulling everything before it into memory
    // at once.
    while (fault.at > lines_.offset()) {
        const std::string counted = source_.bytesAt(
            lines_.offset(), std::min(fault.at, lines_.offset() + (std::int64_t{64} << 10)));
        // Nothing more to read: the offset would stand still and the loop would not end.
        if (counted.empty()) break;
        lines_.feed(counted.data(), counted.size());
    }
    const std::string next = source_.bytesAt(fault.at, std::min(fault.at + 1, source_.size()));
    const char c = next.empty() ? '\0' : next[0];
    const Finding finding{fault.kind, lines_.line(c), lines_.column(c),
                          record,     fault.field,    fault.text};
    host_.recordSetAside(findingText(fileNameOf(source_.path()), finding) + " (set aside)");

    // Created at the first record set aside, so a run without one makes no rejected file and the
    // header is written once.
    if (outputs_ && !rejected_) {
        rejected_ = outputs_->create(path_, source_.permissions());
        rejected_->write(*header_);
    }
    if (rejected_) {
        Output& out = *rejected_;
        source_.copyRange(start, end, [&out](std::string_view b) { out.write(b); });
    }
    ++rejectedRecords_;
    rejectedBytes_ += end - start;
}

void RecordRepair::dataEnded(RepairReport& report) {
    report.repaired = true;
    report.mendedLengths = mendedLengths_;
    report.mendedRecords = mendedRecords_;
    report.setAside = rejectedRecords_;
    if (rejectedRecords_ == 0) return;
    report.rejectedPath = path_;
    // Checked before the commit, so an exception here leaves the rejected file uncommitted.
    source_.checkUnchanged();
    if (rejected_) rejected_->commit();
    FileReport file;
    file.path = path_;
    file.records = rejectedRecords_;
    // The header counts once: 200 bytes of it and records of 300 and 150 make 650.
    file.bytes = static_cast<std::int64_t>(header_->size()) + rejectedBytes_;
    host_.fileEnded(file);
}

}  // namespace splintra

/*
 * Decides for each record whether it is kept, left out or set aside in the rejected file. take()
 * sees the markers first and has the source mend lengths; recordEnded() then asks the judge for
 * faults and, only for a record that passes, the service rules. Bytes set aside go out without
 * their mends, behind the header given to headerEnded(), which must be called before them and
 * whose string must stay alive through dataEnded(). Messages wait in told_ until firstRecordKept()
 * or runRefused() settles their wording.
 */
#include "RecordRepair.h"

#include <algorithm>

#include "LengthReading.h"
#include "LogSource.h"
#include "Outputs.h"
#include "Paths.h"
#include "Texts.h"

namespace splintra {

RecordRepair::RecordRepair(LogSource& source, const OutputStem& stem, Outputs* outputs,
                           RunHost& host, bool mends, ServiceRules* rules)
    : source_(source),
      path_(rejectedPath(stem)),
      outputs_(outputs),
      host_(host),
      judge_(source),
      mends_(mends),
      rules_(rules),
      places_(source) {}

// Defined here, where Outputs.h is included, because the header only declares Output and
// unique_ptr needs the whole type to delete it.
RecordRepair::~RecordRepair() = default;

std::string RecordRepair::rejectedPath(const OutputStem& stem) {
    return rejectedName(stem);
}

bool RecordRepair::take(Marker& m, const SourceBlock& block) {
    if (!mends_) return true;
    std::optional<MendedField> mended;
    switch (judge_.take(m, block, mended)) {
        case RecordJudge::Verdict::NoMarker:
            return false;
        case RecordJudge::Verdict::AsItIs:
            return true;
        case RecordJudge::Verdict::Mend:
            break;
    }
    // The source copies the tag with the value's byte length; the walk reads the value whole.
    source_.mend(mended->digitsFrom, mended->digitsTo,
                 static_cast<std::uint32_t>(mended->reading.bytes));
    // The value's end is worked out again from its byte count: with m.end at 40 and 6 bytes, the
    // cut is at 46.
    m.cut = m.end + static_cast<std::int64_t>(mended->reading.bytes);
    m.flags = 0;
    return true;
}

void RecordRepair::headerEnded(std::int64_t offset, const std::string& header) {
    header_ = &header;
    if (offset == 0) return;  // no header: what was noted is the first record's
    source_.forgetMends(0, offset);
    judge_.headerEnded();
}

bool RecordRepair::recordEnded(std::int64_t record, std::int64_t start, std::int64_t cut,
                               const RecordValues& values, const SourceBlock& block) {
    const RecordJudge::Ending ending = mends_ ? judge_.recordEnded(start) : RecordJudge::Ending{};
    if (ending.setAside) {
        setAside(record, start, cut, ending.fault ? &*ending.fault : nullptr, block);
        return true;
    }
    if (rules_) {
        const ServiceRules::Judgement judgement = rules_->judge(values);
        switch (judgement.verdict) {
            case ServiceRules::Verdict::Keep:
                break;
            case ServiceRules::Verdict::BeforeSince:
                ++beforeSince_;
                // The record is copied to no file, so its mends are dropped; it is counted apart
                // from the rejected ones.
                source_.forgetMends(start, cut);
                return true;
            case ServiceRules::Verdict::NoPark:
                ++noPark_;
                source_.forgetMends(start, cut);
                return true;
            case ServiceRules::Verdict::Refused: {
                // Its first "<" is where it starts.
                std::string bytes;
                const std::string_view head =
                    source_.bytesAt(block, start, std::min(cut, start + 4096), bytes);
                // Without a "<" in these bytes, at most 4096, find() gives npos and the fault is
                // placed at the end of head.
                const std::size_t first = std::min(head.find('<'), head.size());
                const Fault fault{start + static_cast<std::int64_t>(first),
                                  FindingKind::ServiceRefuses, judgement.field, judgement.reason};
                setAside(record, start, cut, &fault, block);
                return true;
            }
        }
    }
    // Counted only here, so mends in records left out or set aside do not enter the report.
    if (ending.mends > 0) {
        mendedLengths_ += ending.mends;
        ++mendedRecords_;
    }
    return false;
}

void RecordRepair::tailSetAside(std::int64_t record, std::int64_t start, std::int64_t end,
                                const SourceBlock& block) {
    const std::optional<RecordJudge::Fault> fault = judge_.tailEnded(start, end);
    setAside(record, start, end, fault ? &*fault : nullptr, block);
}

void RecordRepair::setAside(std::int64_t record, std::int64_t start, std::int64_t end,
                            const Fault* fault, const SourceBlock& block) {
    // Must come before copyRange(), so that the tags are copied with their own lengths, not the
    // mended ones.
    source_.forgetMends(start, end);
    if (fault != nullptr) tell(record, *fault, block);
    // The file is made when the first bytes are set aside, so a log without any gets none. In a
    // dry run rejected_ stays null and only the counts grow.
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

std::optional<Refusal> RecordRepair::noneKept() const {
    if (beforeSince_ == 0 && noPark_ == 0) return std::nullopt;
    return Refusal{Refusal::Kind::NoRecords, noneKeptText(beforeSince_, noPark_, rejectedRecords_)};
}

void RecordRepair::firstRecordKept() {
    // From here on tell() reports at once; the lines that waited go out now, in the order they
    // were found.
    kept_ = true;
    for (const std::string& line : told_) host_.recordSetAside(line + setAsideWords());
    told_.clear();
}

void RecordRepair::runRefused() {
    for (const std::string& line : told_) host_.recordSetAside(line);
    told_.clear();
}

void RecordRepair::dataEnded(RepairReport& report) {
    if (beforeSince_ > 0) host_.warned(beforeSinceText(beforeSince_));
    if (noPark_ > 0) host_.warned(noParkText(noPark_));
    report.repaired = mends_;
    report.mendedLengths = mendedLengths_;
    report.mendedRecords = mendedRecords_;
    report.setAside = rejectedRecords_;
    if (rejectedRecords_ == 0) return;
    report.rejectedPath = path_;
    // Checked before commit() gives the rejected file its final name.
    source_.checkUnchanged();
    if (rejected_) rejected_->commit();
    FileReport file;
    file.path = path_;
    file.records = rejectedRecords_;
    // The bytes are counted at their source length: a 200-byte header with records of 150 and 90
    // bytes gives 440.
    file.bytes = static_cast<std::int64_t>(header_->size()) + rejectedBytes_;
    host_.fileEnded(file);
}

}  // namespace splintra

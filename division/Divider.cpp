#include "Divider.h"

#include <memory>

#include "FileTally.h"
#include "GroupPlan.h"
#include "RecordRepair.h"
#include "SeriesWriter.h"
#include "SourceWalk.h"

namespace splintra {

Divider::Divider(const DivisionOptions& options) : options_(options) {
    if (!options.groupBy.empty()) {
        key_ = GroupKey::parse(options.groupBy);
        if (!key_) {
            refusal_ = Refusal{Refusal::Kind::BadGroupKey, "not a group key: " + options.groupBy};
            return;
        }
        for (const std::string& name : key_->fields()) keyFields_.push_back(watched_.watch(name));
    }
    // Only a dry run reports the files' dates.
    if (options.dryRun) date_ = watched_.watch("qso_date");
}

std::optional<Refusal> Divider::divide(LogSource& source, const OutputStem& stem, Outputs* outputs,
                                       RunHost& host, RunResult& result) const {
    const FileLimits& limits = options_.limits;
    std::unique_ptr<RecordSink> sink;
    if (key_) {
        sink = std::make_unique<GroupPlan>(source, stem, limits, *key_, keyFields_, outputs, date_,
                                           host);
    } else {
        sink = std::make_unique<SeriesWriter>(source, stem, limits, outputs, date_, host,
                                              options_.repair);
    }
    std::optional<RecordRepair> repair;
    if (options_.repair) repair.emplace(source, stem, outputs, host);
    if (refusal_) return refusal_;
    SourceWalk walk(source, *sink, host, watched_.names().size(), repair ? &*repair : nullptr);
    // A division that does not mend tells what a mending would have done.
    if (!repair) walk.countFaults();
    return walk.walk(result);
}

}  // namespace splintra

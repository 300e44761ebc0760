#include "Divider.h"

#include <memory>
#include <stdexcept>

#include "Errors.h"
#include "FileTally.h"
#include "GroupPlan.h"
#include "RecordRepair.h"
#include "SeriesWriter.h"
#include "SourceWalk.h"

namespace splintra {

Divider::Divider(const DivisionOptions& options) : options_(options) {
    if (!options.groupBy.empty()) {
        key_ = GroupKey::parse(options.groupBy);
        if (!key_) throw std::invalid_argument("not a group key: " + options.groupBy);
        for (const std::string& name : key_->fields()) keyFields_.push_back(watched_.watch(name));
    }
    // Only a dry run reports the files' dates.
    if (options.dryRun) date_ = watched_.watch("qso_date");
}

std::string Divider::divide(LogSource& source, const OutputStem& stem, Outputs* outputs,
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
    try {
        const char* refusal =
            SourceWalk(source, *sink, host, watched_.names().size(), repair ? &*repair : nullptr)
                .walk(result);
        return refusal != nullptr ? refusal : "";
    } catch (const Refusal& refusal) {
        return refusal.what();
    }
}

}  // namespace splintra

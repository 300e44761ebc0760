#include "Divider.h"

#include <memory>

#include "FileTally.h"
#include "GroupPlan.h"
#include "KeyRule.h"
#include "ParkRule.h"
#include "RecordRepair.h"
#include "SeriesWriter.h"
#include "SourceWalk.h"

namespace splintra {

Divider::Divider(const DivisionOptions& options) : options_(options), limits_(options.limits) {
    const ServiceRow& service = serviceRow(options.service);
    const std::string groupBy = service.service == Service::None ? options.groupBy : service.key;
    if (!groupBy.empty()) {
        key_ = GroupKey::parse(groupBy);
        if (!key_) {
            refusal_ = Refusal{Refusal::Kind::BadGroupKey, "not a group key: " + groupBy};
            return;
        }
        for (const std::string& name : key_->fields()) keyFields_.push_back(watched_.watch(name));
    }
    // A service's caps hold unless limits are given; a park's day is one file, whatever they are.
    if (service.byPark) {
        limits_ = {0, 0};
    } else if (service.service != Service::None && !options.limitsGiven) {
        limits_ = {service.records, service.bytes};
    }
    if (options.service != Service::None || options.since)
        rules_.emplace(options.service, options.since, watched_, todayUtc());
    // Only a dry run reports the files' dates.
    if (options.dryRun) date_ = watched_.watch("qso_date");
}

std::optional<Refusal> Divider::divide(LogSource& source, const OutputStem& stem, Outputs* outputs,
                                       RunHost& host, RunResult& result) const {
    const FileLimits& limits = limits_;
    // Its own copy: judging a record keeps what it found until the next.
    std::optional<ServiceRules> rules = rules_;
    std::unique_ptr<GroupRule> rule;
    if (key_) {
        rule = std::make_unique<KeyRule>(*key_, keyFields_, options_.service == Service::None);
    } else if (rules && rules->byPark()) {
        rule = std::make_unique<ParkRule>(*rules);
    }
    std::unique_ptr<RecordSink> sink;
    if (rule) {
        sink = std::make_unique<GroupPlan>(source, stem, limits, *rule, outputs, date_, host);
    } else {
        sink =
            std::make_unique<SeriesWriter>(source, stem, limits, outputs, date_, host, setsAside());
    }
    std::optional<RecordRepair> repair;
    if (setsAside())
        repair.emplace(source, stem, outputs, host, options_.repair, rules ? &*rules : nullptr);
    if (refusal_) return refusal_;
    SourceWalk walk(source, *sink, host, watched_.names().size(), repair ? &*repair : nullptr);
    // A division that does not mend tells what a mending would have done.
    if (!repair) walk.countFaults();
    return walk.walk(result);
}

}  // namespace splintra

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "DivisionOptions.h"
#include "Grouping.h"
#include "Naming.h"
#include "Refusal.h"
#include "RunHost.h"
#include "ServiceRules.h"
#include "WatchedFields.h"

namespace splintra {

class LogSource;
class Outputs;

/// What a run with some options reads and how it divides, whatever the log and its outputs are:
/// files (DivisionRun) or memory (a test).
class Divider {
  public:
    /// A group key that GroupKey::parse refuses makes refusal() say so.
    explicit Divider(const DivisionOptions& options);
    /// Why no run with these options can go on: a group key that is none.
    const std::optional<Refusal>& refusal() const { return refusal_; }

    /// The fields the log must be scanned for, before it is opened.
    const std::vector<std::string>& watchedFields() const { return watched_.names(); }
    /// Whether the outputs carry a group's name: BASE_GROUP_N.ext.
    bool grouped() const { return key_.has_value(); }
    /// Whether the outputs are named as a service names a park's day (see ParkRule).
    bool byPark() const { return rules_ && rules_->byPark(); }
    /// Whether records may be set aside in BASE_rejected.ext.
    bool setsAside() const { return options_.repair || rules_.has_value(); }
    /// Whether the source must be scanned for the faults a mending needs (reportFaults); else
    /// for those a division tells of (flagFaults).
    bool mends() const { return options_.repair; }

    /// Divides `source` (scanned for watchedFields()) into outputs named after `stem`, made by
    /// `outputs`, or, with none, only reported (a dry run). Returns nothing, with what it made in
    /// `result`, or why there is nothing to divide or the limits cannot be met; nothing is made
    /// then. Failures throw Error.
    std::optional<Refusal> divide(LogSource& source, const OutputStem& stem, Outputs* outputs,
                                  RunHost& host, RunResult& result) const;

  private:
    DivisionOptions options_;
    std::optional<Refusal> refusal_;
    std::optional<GroupKey> key_;
    WatchedFields watched_;
    std::vector<FieldId> keyFields_;
    std::optional<FieldId> date_;
    std::optional<ServiceRules> rules_;  // with a service or --since
    FileLimits limits_;
};

}  // namespace splintra

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "DivisionOptions.h"
#include "Grouping.h"
#include "Naming.h"
#include "RunHost.h"
#include "WatchedFields.h"

namespace splintra {

class LogSource;
class Outputs;

/// What a run with some options reads and how it divides, whatever the log and its outputs are:
/// files (DivisionRun) or memory (a test).
class Divider {
  public:
    /// Throws std::invalid_argument for a group key that GroupKey::parse refuses.
    explicit Divider(const DivisionOptions& options);

    /// The fields the log must be scanned for, before it is opened.
    const std::vector<std::string>& watchedFields() const { return watched_.names(); }
    bool grouped() const { return key_.has_value(); }
    /// Whether the source must be scanned for faults: a run that repairs.
    bool repairs() const { return options_.repair; }

    /// Divides `source` (scanned for watchedFields()) into outputs named after `stem`, made by
    /// `outputs`, or, with none, only reported (a dry run). Returns "" with what it made in
    /// `result`, or the refusal's text when there is nothing to divide or the limits cannot be
    /// met; nothing is made then. Failures throw.
    std::string divide(LogSource& source, const OutputStem& stem, Outputs* outputs, RunHost& host,
                       RunResult& result) const;

  private:
    DivisionOptions options_;
    std::optional<GroupKey> key_;
    WatchedFields watched_;
    std::vector<FieldId> keyFields_;
    std::optional<FieldId> date_;
};

}  // namespace splintra

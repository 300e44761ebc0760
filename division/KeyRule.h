#pragma once

#include <vector>

#include "GroupRule.h"
#include "Grouping.h"
#include "WatchedFields.h"

namespace splintra {

/// Groups by a key (--by, or a service's series): one copy of each record, as it is, in the
/// group the key names; the files BASE_GROUP_N.ext.
class KeyRule : public GroupRule {
  public:
    /// `fields`: the watched handle of each of key.fields(). `given`: whether the user gave the
    /// key, who is then warned of a field no record holds.
    KeyRule(const GroupKey& key, std::vector<FieldId> fields, bool given)
        : key_(key), fields_(std::move(fields)), given_(given), held_(fields_.size()) {}

    void copiesOf(const RecordValues& values, std::vector<Copy>& copies,
                  std::size_t& count) override;
    std::string pathOf(const OutputStem& stem, const std::string& name,
                       std::int64_t number) const override {
        return outputName(stem, name, number);
    }
    std::size_t nameRoom(const OutputStem& stem) const override;
    /// Warns of each field of a given key that no record held: most likely misspelt.
    void dataEnded(const std::vector<GroupReport>& groups, RunHost& host) override;

  private:
    const GroupKey& key_;
    const std::vector<FieldId> fields_;
    const bool given_;
    std::vector<std::string_view> values_;
    std::vector<bool> held_;  // whether any record held each field
};

}  // namespace splintra

#pragma once

#include "GroupRule.h"
#include "ServiceRules.h"

namespace splintra {

/// Groups for a service whose files are a park's day (POTA, WWFF): a QSO goes into the file of
/// its activator, its day and each of its own parks, once for each park it hunted. Each copy of
/// an n-fer holds the one park in the fields that held the list: only their lengths and values
/// change. The files are named as the service names them, in the output folder.
class ParkRule : public GroupRule {
  public:
    /// `rules` judged the record before it reaches the plan, and hold its parks.
    explicit ParkRule(const ServiceRules& rules) : rules_(rules) {}

    void copiesOf(const RecordValues& values, std::vector<Copy>& copies,
                  std::size_t& count) override;
    std::string pathOf(const OutputStem& stem, const std::string& name,
                       std::int64_t number) const override;
    std::size_t nameRoom(const OutputStem& stem) const override;
    /// Warns of each park's day with fewer QSOs than an activation needs.
    void dataEnded(const std::vector<GroupReport>& groups, RunHost& host) override;

    /// Whether a file in the output folder, named `name` as the platform compares names, may be
    /// one that the rule names: any name with "@" and the extension ".adi".
    static bool mayBeFileName(const std::string& name);

  private:
    // Sets `field` to `text` in a copy: its length's digits and its value.
    void edit(const RecordValues& values, FieldId field, std::string_view text,
              std::vector<Edit>& edits);

    const ServiceRules& rules_;
    std::string tag_;
    // The activation of the record before, and its hunted parks: what names its copies.
    std::uint64_t lastActivation_ = 0;
    std::size_t lastHunted_ = 0;
};

}  // namespace splintra

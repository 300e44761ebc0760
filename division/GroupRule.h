#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Naming.h"
#include "RunHost.h"

namespace splintra {

class RecordValues;

/// Where a plan of groups (GroupPlan) puts each record, and how it names the groups' files.
class GroupRule {
  public:
    /// In one copy of a record, the bytes in [from, to) of the log are `text` instead.
    struct Edit {
        std::int64_t from, to;
        std::string text;
    };
    /// A copy of a record in the group named `group`, with its edits in the log's order.
    struct Copy {
        std::string group;
        std::vector<Edit> edits;
    };

    virtual ~GroupRule() = default;
    /// The copies of the record that has just ended, whose watched fields are `values`: the
    /// first `count` of `copies`, at least one, which the rule may reuse from the last record.
    virtual void copiesOf(const RecordValues& values, std::vector<Copy>& copies,
                          std::size_t& count) = 0;
    /// The path of the file `number` (from 1) of the group whose files carry `name`.
    virtual std::string pathOf(const OutputStem& stem, const std::string& name,
                               std::int64_t number) const = 0;
    /// The longest a group's name may be in its files' names, beside the rest of the name.
    virtual std::size_t nameRoom(const OutputStem& stem) const = 0;
    /// The data has ended, with these groups: what the rule warns of goes to `host`.
    virtual void dataEnded(const std::vector<GroupReport>& /*groups*/, RunHost& /*host*/) {}
};

}  // namespace splintra

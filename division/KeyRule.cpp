#include "KeyRule.h"

#include <algorithm>

#include "Paths.h"
#include "RecordValues.h"
#include "Texts.h"

namespace splintra {

void KeyRule::copiesOf(const RecordValues& values, std::vector<Copy>& copies, std::size_t& count) {
    values_.clear();
    for (const FieldId field : fields_) values_.push_back(values.value(field));
    for (std::size_t k = 0; k < values_.size(); ++k)
        if (!values_[k].empty()) held_[k] = true;
    if (copies.empty()) copies.emplace_back();
    key_.name(values_, copies[0].group);
    count = 1;
}

std::size_t KeyRule::nameRoom(const OutputStem& stem) const {
    // A file name takes 255 bytes (Windows: UTF-16 units, no more than the bytes here), the
    // base name, two "_", a number of up to 10 digits and the extension included.
    const std::size_t fixed = fileNameOf(stem.baseName).size() + 2 + 10 + stem.extension.size();
    return fixed < 255 ? 255 - fixed : 0;
}

void KeyRule::dataEnded(const std::vector<GroupReport>& /*groups*/, RunHost& host) {
    if (!given_) return;
    const bool noneHeld = std::find(held_.begin(), held_.end(), true) == held_.end();
    for (std::size_t k = 0; k < held_.size(); ++k)
        if (!held_[k]) host.warned(noQsoHasFieldText(key_.fields()[k], noneHeld));
}

}  // namespace splintra

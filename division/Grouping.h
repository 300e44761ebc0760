#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace splintra {

/// What puts a record into a group: the year or the month of its QSO_DATE, or the values of
/// some of its fields.
class GroupKey {
  public:
    /// "year", "month", or field names separated by commas ("station_callsign,my_gridsquare"),
    /// in any letter case. Gives nothing for an empty name or an empty list.
    static std::optional<GroupKey> parse(const std::string& text);

    /// The fields whose values make the key, lower-cased.
    const std::vector<std::string>& fields() const { return fields_; }

    /// The group's name, from the values of fields() in a record ("" for a missing field):
    /// upper-cased, every byte other than a letter, a digit, "-" and "." made "-"; several
    /// values joined with "-"; "_none", which no value gives, for a missing or empty value, and
    /// "_none" alone when every value is missing. Each value counts with at most kMaxValueBytes bytes.
    void name(const std::vector<std::string_view>& values, std::string& out) const;

    static constexpr std::size_t kMaxValueBytes = 64;

  private:
    enum class Kind { Year, Month, Fields };
    Kind kind_ = Kind::Fields;
    std::vector<std::string> fields_;
};

}  // namespace splintra

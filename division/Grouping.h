#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace splintra {

/// What puts a record into a group: the values of some of its fields, where "year" and "month"
/// stand for the year and the month of its QSO_DATE.
class GroupKey {
  public:
    /// Names separated by commas, in any letter case: fields ("station_callsign,my_gridsquare"),
    /// "year" and "month" among them ("year,band"). Gives nothing where problem() finds one.
    static std::optional<GroupKey> parse(const std::string& text);
    /// What is wrong with a key, naming the name at fault ("the field band is named twice"), or
    /// "" when nothing is.
    static std::string problem(const std::string& text);
    /// Whether `name` is one that name() can give: parts joined by "-", each "_none" or made of
    /// capitals, digits and ".".
    static bool isGroupName(std::string_view name);

    /// The fields whose values make the key, lower-cased, each once.
    const std::vector<std::string>& fields() const { return fields_; }

    /// The group's name, from the values of fields() in a record ("" for a missing field), one
    /// part for each name of the key, joined with "-": a field's value upper-cased, every byte
    /// other than a letter, a digit, "-" and "." made "-"; a year as "YYYY", a month as
    /// "YYYY-MM"; "_none", which no value gives, for a missing or empty value, and "_none" alone
    /// when every value is missing. Each value counts with at most
    /// RecordValues::kMaxBytes bytes.
    void name(const std::vector<std::string_view>& values, std::string& out) const;

    static constexpr std::size_t kMaxNames = 255;

  private:
    enum class Kind { Year, Month, Field };
    struct Part {
        Kind kind;
        std::size_t field;  // in fields_
    };
    std::vector<Part> parts_;
    std::vector<std::string> fields_;
};

}  // namespace splintra

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace splintra {

/// A field whose values a run reads: its place among the watched names.
struct FieldId {
    std::uint8_t index;
};

/// The fields whose values a run reads, each named once.
class WatchedFields {
  public:
    static constexpr std::size_t kMaxFields = 256;

    /// The handle of the field `name`, in any letter case; added when new. Throws
    /// std::length_error past kMaxFields.
    FieldId watch(std::string_view name);
    /// Lower-cased, each once, in the order of their handles.
    const std::vector<std::string>& names() const { return names_; }

  private:
    std::vector<std::string> names_;
};

}  // namespace splintra

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace splintra {

/// The parts of a comma list, each without the blanks around it, into `parts`; an empty part
/// stays, empty.
void listParts(std::string_view list, std::vector<std::string_view>& parts);

/// Whether `park` (in any letter case) is a POTA park: 1 to 4 letters or digits, "-", 4 or 5
/// digits, then optionally "@" and a location of letters, digits and "-".
bool isPotaPark(std::string_view park);
/// Whether `reference` (in any letter case) is a WWFF reference XXFF-NNNN: up to 3 letters or
/// digits, "FF", "-" and 4 digits.
bool isWwffReference(std::string_view reference);
/// Whether a call holds only letters, digits and "/", and at least one of them.
bool isCall(std::string_view call);

}  // namespace splintra

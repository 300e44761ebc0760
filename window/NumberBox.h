#pragma once

#include <cstdint>
#include <string>

namespace splintra::window {

/// The rules of the records-per-file box, a spin box over free text. Its value is the text read
/// as an integer (decimal with a sign, or hex after "$", "x" or "0x"), or the box's minimum when
/// the text holds none. No range is enforced, and the text is never rewritten but by stepping.
namespace number_box {

/// The box's minimum and maximum, equal, so that no range applies.
inline constexpr std::int32_t kMinValue = 0;
/// What one step adds.
inline constexpr std::int32_t kIncrement = 1;
/// The text the window starts with.
inline constexpr const char* kDefaultText = "1000";

/// The text's value, or kMinValue when it is no whole number.
std::int32_t value(const std::string& text);

/// Whether the text is a whole number; when not, the box is marked and shows noNumberTip().
bool isWholeNumber(const std::string& text);

/// The tooltip of a box whose text is no whole number.
const char* noNumberTip();

/// The text after `steps` steps up (down when negative) from the text's value, or from 0 when
/// it holds none, kept within 32 bits.
std::string stepped(const std::string& text, int steps);

/// Whether a typed character passes: digits, "+", "-", the locale's decimal separator and
/// control characters. Any other typed character is dropped with a beep, and so is Enter.
bool isTypable(char32_t c, char32_t decimalSeparator);

}  // namespace number_box
}  // namespace splintra::window

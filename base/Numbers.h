#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace splintra {

/// An integer as the records-per-file box reads it: leading blanks, then an optional sign and
/// decimal digits, or, without a sign, hex digits after "$", "x", "X", "0x" or "0X". Anything
/// else, trailing blanks included, or a value outside 32 bits, gives nothing.
std::optional<std::int32_t> parseInteger(const std::string& text);

/// A size in bytes as GNU split reads it: a whole number from 1, with an optional suffix K, M
/// or G for powers of 1024, or KB, MB or GB for powers of 1000, in any letter case ("2M" is
/// 2097152, "2mb" 2000000). Anything else, or more than 2^62, gives nothing.
std::optional<std::int64_t> parseByteSize(const std::string& text);

}  // namespace splintra

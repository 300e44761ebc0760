#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace splintra {

/// The parts every output name is built from.
struct OutputStem {
    std::string baseName;   ///< the source path less a recognised extension
    std::string extension;  ///< "" or "." plus three characters, ASCII letters in lower case
};

/// Splits a source path: a "." fourth from the end starts the extension, unless one of the
/// last three characters is a path separator. CONTEST.ADI gives CONTEST and .adi; LOG.ADIF
/// and paths shorter than four characters keep everything in the base name.
OutputStem splitSourcePath(const std::string& path);

/// BaseName + "_" + number + Extension, e.g. CONTEST_2.adi.
std::string outputName(const OutputStem& stem, std::int64_t number);

/// An integer as the records-per-file box reads it: leading blanks, then an optional sign and
/// decimal digits, or, without a sign, hex digits after "$", "x", "X", "0x" or "0X". Anything
/// else, trailing blanks included, or a value outside 32 bits, gives nothing.
std::optional<std::int32_t> parseInteger(const std::string& text);

}  // namespace splintra

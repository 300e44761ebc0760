#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace splintra {

/// The parts every output name is built from.
struct OutputStem {
    std::string baseName;   ///< the source path less a recognised extension
    std::string extension;  ///< "" or "." and what follows it, ASCII letters in lower case
};

/// Splits a source path: the last "." of the file name (never one in a folder's name) starts
/// the extension. CONTEST.ADI gives CONTEST and .adi, LOG.adif gives LOG and .adif; a name
/// without a "." is all base name.
OutputStem splitSourcePath(const std::string& path);

/// BaseName + "_" + number + Extension, e.g. CONTEST_2.adi.
std::string outputName(const OutputStem& stem, std::int64_t number);

/// The folder the outputs go into, ending in a separator, or "" for the current one.
std::string outputFolder(const OutputStem& stem);
/// Whether a file called `fileName` in the output folder is one that a run may write: the
/// base name's last part, "_", a number from 1 without leading zeros, the extension.
bool isOutputName(const OutputStem& stem, const std::string& fileName);

/// An integer as the records-per-file box reads it: leading blanks, then an optional sign and
/// decimal digits, or, without a sign, hex digits after "$", "x", "X", "0x" or "0X". Anything
/// else, trailing blanks included, or a value outside 32 bits, gives nothing.
std::optional<std::int32_t> parseInteger(const std::string& text);

}  // namespace splintra

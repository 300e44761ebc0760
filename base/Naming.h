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

/// BaseName + "_" + group + "_" + number + Extension, e.g. LOG_2023_1.adi.
std::string outputName(const OutputStem& stem, const std::string& group, std::int64_t number);
/// BaseName + "_rejected" + Extension: where --repair sets records aside, e.g. LOG_rejected.adi.
std::string rejectedName(const OutputStem& stem);
/// Whether a file called `fileName` in the output folder is named as rejectedName() names it.
bool isRejectedName(const OutputStem& stem, const std::string& fileName);
/// The folder the outputs go into, ending in a separator, or "" for the current one.
std::string outputFolder(const OutputStem& stem);
/// Whether a file called `fileName` in the output folder is one that a run may write: the
/// base name's last part, "_", a number from 1 without leading zeros, the extension; when
/// `grouped`, "_" and a group's name (letters, digits, "-", ".", "_" and "~") before the "_".
bool isOutputName(const OutputStem& stem, const std::string& fileName, bool grouped = false);

}  // namespace splintra

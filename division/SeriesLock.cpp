/*
 * Names the hidden lock file of a series within its output folder.
 */
#include "SeriesLock.h"

#include "Paths.h"

namespace splintra {

std::string SeriesLock::pathFor(const OutputStem& stem) {
    return outputFolder(stem) + "." + fileNameOf(stem.baseName) + ".splintra-lock";
}

}  // namespace splintra

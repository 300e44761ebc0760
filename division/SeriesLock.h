#pragma once

#include <string>

#include "FileHandle.h"
#include "Naming.h"

namespace splintra {

/// Keeps a second run from writing the same series while one does: a lock on a hidden file in
/// the output folder, named after the series (".BASE.splintra-lock"), removed when let go of and
/// on the signals that OutputFile::removeTemporariesOnSignals() handles. The system lets go of
/// the lock when the process ends, however it ends; a file left by a killed run blocks no later
/// one, and the next run to take it removes it.
class SeriesLock {
  public:
    SeriesLock() = default;
    /// Lets go of the lock, if held, and removes its file.
    ~SeriesLock();
    SeriesLock(const SeriesLock&) = delete;
    SeriesLock& operator=(const SeriesLock&) = delete;

    /// Takes the lock of the series named after `stem`, whose folder must exist. Returns false,
    /// holding nothing, when another run holds it. A folder where the lock's file cannot be
    /// made (read-only) is not locked: the run's outputs fail there with their own reasons.
    bool take(const OutputStem& stem);

    /// The lock's file for the series of `stem`.
    static std::string pathFor(const OutputStem& stem);

  private:
    FileHandle file_;
    std::string path_;
    int registration_ = -1;  // with the files that a signal removes
};

}  // namespace splintra

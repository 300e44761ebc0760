#include "Division.h"

#include "Divider.h"
#include "FolderLock.h"
#include "Naming.h"
#include "OlderOutputs.h"
#include "OutputFile.h"
#include "ParkRule.h"
#include "Paths.h"
#include "Texts.h"

namespace splintra {

RunResult DivisionRun::run(const std::string& sourcePath, const DivisionOptions& options,
                           RunHost& host) const {
    // However the run ends, the files it replaced are let go of by then.
    struct SettleReleases {
        ~SettleReleases() { OutputFile::settleReleases(); }
    } settleReleases;
    if (sourcePath.empty()) {
        host.refused({Refusal::Kind::NoSource, kNoSourceText});
        return {};
    }
    const Divider divider(options);
    if (divider.refusal()) {
        host.refused(*divider.refusal());
        return {};
    }
    SourceReader source(blockSize_);
    source.watchFields(divider.watchedFields());
    if (divider.mends()) {
        source.reportFaults(true);
    } else {
        source.flagFaults(true);
    }
    source.open(sourcePath);
    // The outputs are named after the file the log is, which a path through /dev or /proc is
    // not: they go beside it, or, where it has no folder of its own, only into one given.
    const std::string named = namingPath(sourcePath);
    if (named.empty() && options.outputFolder.empty()) {
        host.refused({Refusal::Kind::SourceWithoutFolder, sourceWithoutFolderText(sourcePath)});
        return {};
    }
    OutputStem stem = splitSourcePath(named.empty() ? sourcePath : named);
    if (!options.outputFolder.empty())
        stem.baseName = joinPath(options.outputFolder, fileNameOf(stem.baseName));
    // Replacing an output must never replace the source.
    const bool grouped = divider.grouped(), byPark = divider.byPark(),
               setsAside = divider.setsAside();
    const std::string clash =
        outputThatIsSource(sourcePath, stem, [&](const OutputStem& key, const std::string& name) {
            return isOutputName(key, name, grouped) || (setsAside && isRejectedName(key, name)) ||
                   (byPark && ParkRule::mayBeFileName(name));
        });
    if (!clash.empty()) {
        host.refused({Refusal::Kind::SourceIsOutput, sourceIsOutputText(clash)});
        return {};
    }
    if (!options.outputFolder.empty() && !options.dryRun) makeFolder(options.outputFolder);
    // Two runs writing into one folder at once could each replace some of the other's files:
    // two logs' series may meet in one name.
    FolderLock lock;
    if (!options.dryRun && !lock.take(outputFolder(stem))) {
        host.refused(
            {Refusal::Kind::AnotherRun, anotherRunText(FolderLock::shownName(outputFolder(stem)))});
        return {};
    }
    host.started(source.size());

    FileOutputs files;
    RunResult result;
    if (const std::optional<Refusal> refusal =
            divider.divide(source, stem, options.dryRun ? nullptr : &files, host, result)) {
        host.refused(*refusal);
        return {};
    }
    // A dry run, too, tells of older files: they would remain after a real one.
    const std::vector<std::string> older = olderOutputs(stem, result, canonicalPath(sourcePath));
    if (!older.empty()) host.olderFilesFound(older);
    source.checkUnchanged();  // a dry run's plan, too, holds only for the log as it was
    host.finished(result);
    return result;
}

}  // namespace splintra

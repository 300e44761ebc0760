#include "Division.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include "GroupPlan.h"
#include "Grouping.h"
#include "Naming.h"
#include "OlderOutputs.h"
#include "OutputFile.h"
#include "Paths.h"
#include "SeriesWriter.h"
#include "Texts.h"
#include "WatchedFields.h"

namespace splintra {

RunResult DivisionRun::run(const std::string& sourcePath, const DivisionOptions& options,
                           RunHost& host) const {
    // However the run ends, the files it replaced are let go of by then.
    struct SettleReleases {
        ~SettleReleases() { OutputFile::settleReleases(); }
    } settleReleases;
    if (sourcePath.empty()) {
        host.refused(kNoSourceText);
        return {};
    }
    std::optional<GroupKey> key;
    WatchedFields watched;
    std::vector<FieldId> keyFields;
    if (!options.groupBy.empty()) {
        key = GroupKey::parse(options.groupBy);
        if (!key) throw std::invalid_argument("not a group key: " + options.groupBy);
        for (const std::string& name : key->fields()) keyFields.push_back(watched.watch(name));
    }
    // Only a dry run reports the files' dates.
    std::optional<FieldId> date;
    if (options.dryRun) date = watched.watch("qso_date");
    SourceReader source(blockSize_);
    source.watchFields(watched.names());
    source.open(sourcePath);
    // The outputs are named after the file the log is, which a path through /dev or /proc is
    // not: they go beside it, or, where it has no folder of its own, only into one given.
    const std::string named = namingPath(sourcePath);
    if (named.empty() && options.outputFolder.empty()) {
        host.refused(sourceWithoutFolderText(sourcePath));
        return {};
    }
    OutputStem stem = splitSourcePath(named.empty() ? sourcePath : named);
    if (!options.outputFolder.empty())
        stem.baseName = joinPath(options.outputFolder, fileNameOf(stem.baseName));
    // Replacing an output must never replace the source.
    const std::string clash = outputThatIsSource(sourcePath, stem, key.has_value());
    if (!clash.empty()) {
        host.refused(sourceIsOutputText(clash));
        return {};
    }
    if (!options.outputFolder.empty() && !options.dryRun) makeFolder(options.outputFolder);
    host.started(source.size());

    const FileLimits limits{options.recordsPerFile, options.maxBytes};
    FileOutputs files;
    Outputs* outputs = options.dryRun ? nullptr : &files;
    std::unique_ptr<RecordSink> sink;
    if (key) {
        sink =
            std::make_unique<GroupPlan>(source, stem, limits, *key, keyFields, outputs, date, host);
    } else {
        sink = std::make_unique<SeriesWriter>(source, stem, limits, outputs, date, host);
    }
    SourceWalk walk(source, *sink, host, watched.names().size());
    RunResult result;
    if (const char* refusal = walk.walk(result)) {
        host.refused(refusal);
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

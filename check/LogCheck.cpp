/*
 * Runs one check of a log from opening the file to the returned summary. The shorter run()
 * overloads fill in defaults and end in the last one, which sets up the watched fields, the
 * reader, the rules and the walk, then lets the walk drive them. Findings reach the caller's sink
 * as the walk goes on and again from finish(), while progress passes through a host that drops the
 * walk's other messages.
 */
#include "LogCheck.h"

#include "Ascii.h"
#include "CheckWalk.h"
#include "Errors.h"
#include "SourceReader.h"
#include "SourceWalk.h"

namespace splintra {

namespace {

bool isAdiName(const std::string& path) {
    // With no dot, find_last_of gives npos, which min cuts to the path's size, so substr yields an
    // empty extension instead of throwing. "LOG.ADI" gives ".adi".
    const std::string ext = asciiLower(path.substr(std::min(path.size(), path.find_last_of('.'))));
    return ext == ".adi" || ext == ".adif";
}

// A walk that writes nothing has nothing to tell but its refusal, which the check words itself,
// and its progress, which goes on to whoever asked for it.
class Unheard : public RunHost {
  public:
    explicit Unheard(RunHost* progress) : progress_(progress) {}
    void started(std::int64_t totalBytes) override {
        if (progress_ != nullptr) progress_->started(totalBytes);
    }
    void progressed(std::int64_t doneBytes) override {
        if (progress_ != nullptr) progress_->progressed(doneBytes);
    }
    void finished(const RunResult&) override {}
    void refused(const Refusal&) override {}

  private:
    // Not owned; null when nobody asked for progress.
    RunHost* progress_;
};

}  // namespace

CheckSummary LogCheck::run(const std::string& path, const Sink& found) {
    return run(path, found, SourceReader::kDefaultBlockSize);
}

CheckSummary LogCheck::run(const std::string& path, const Sink& found, RunHost& progress) {
    return run(path, found, SourceReader::kDefaultBlockSize, &progress);
}

CheckSummary LogCheck::run(const std::string& path, const Sink& found, std::size_t blockSize,
                           RunHost* progress) {
    return run(path, found, progress, Service::None, std::nullopt, blockSize);
}

CheckSummary LogCheck::run(const std::string& path, const Sink& found, RunHost* progress,
                           Service service, std::optional<Since> since, std::size_t blockSize) {
    try {
        // The check's own fields come first, where it looks for them; a service's follow.
        WatchedFields watched;
        for (const std::string& name : CheckWalk::watchedFields()) watched.watch(name);
        std::optional<ServiceCheck> serviceCheck;
        // A `since` alone is enough to need the service's judging, even with Service::None.
        if (service != Service::None || since) serviceCheck.emplace(service, since, watched);
        SourceReader source(blockSize);
        source.watchFields(watched.names());
        source.reportEveryTag(true);
        source.open(path);
        // The check keeps a reference to the source and a pointer to the service check, so both
        // are declared before it and outlive it.
        CheckWalk check(source, isAdiName(path), found, serviceCheck ? &*serviceCheck : nullptr);
        Unheard host(progress);
        host.started(source.size());
        SourceWalk walk(source, check, host, serviceCheck ? watched.names().size() : 0);
        RunResult result;
        const std::optional<Refusal> refusal = walk.walk(result);
        // Comes before finish(), so if this throws, the findings that wait for the log's end are
        // not told; those of the walk already have been.
        source.checkUnchanged();
        return check.finish(refusal, walk.lastBlock());
    } catch (const Error& e) {
        // Errors of other kinds go on to the caller unaltered.
        if (e.kind() != Error::Kind::SourceChanged) throw;
        throw Error(Error::Kind::CheckedSourceChanged, e.path(), 0);
    }
}

}  // namespace splintra

#include "LogCheck.h"

#include "Ascii.h"
#include "CheckWalk.h"
#include "Errors.h"
#include "SourceReader.h"
#include "SourceWalk.h"

namespace splintra {

namespace {

bool isAdiName(const std::string& path) {
    const std::string ext = asciiLower(path.substr(std::min(path.size(), path.find_last_of('.'))));
    return ext == ".adi" || ext == ".adif";
}

// A walk that writes nothing has nothing to tell but its refusal, which the check words itself.
class Unheard : public RunHost {
  public:
    void started(std::int64_t) override {}
    void progressed(std::int64_t) override {}
    void finished(const RunResult&) override {}
    void refused(const Refusal&) override {}
};

}  // namespace

CheckSummary LogCheck::run(const std::string& path, const Sink& found) {
    return run(path, found, SourceReader::kDefaultBlockSize);
}

CheckSummary LogCheck::run(const std::string& path, const Sink& found, std::size_t blockSize) {
    try {
        SourceReader source(blockSize);
        source.watchFields(CheckWalk::watchedFields());
        source.reportEveryTag(true);
        source.open(path);
        CheckWalk check(source, isAdiName(path), found);
        Unheard host;
        SourceWalk walk(source, check, host, 0);
        RunResult result;
        const std::optional<Refusal> refusal = walk.walk(result);
        source.checkUnchanged();
        return check.finish(refusal, walk.lastBlock());
    } catch (const Error& e) {
        if (e.kind() != Error::Kind::SourceChanged) throw;
        throw Error(Error::Kind::CheckedSourceChanged, e.path(), 0);
    }
}

}  // namespace splintra

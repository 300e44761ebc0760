// libFuzzer target: divides arbitrary bytes with an arbitrary N, then with a byte limit too, and
// checks every output file against a small model of what a division must give; then grouped by
// CALL, checks that every record and byte lands in exactly one file.
//
// Input: see fuzz::Input in FuzzChecks.h; both targets share their corpora.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Division.h"
#include "FuzzChecks.h"
#include "LogCheck.h"
#include "LogModel.h"
#include "ReadTexts.h"
#include "Texts.h"

namespace {

namespace model = splintra::model;

using splintra::fuzz::check;
using splintra::fuzz::fail;

class QuietHost : public splintra::RunHost {
  public:
    void started(std::int64_t) override {}
    void progressed(std::int64_t) override {}
    void finished(const splintra::RunResult&) override {}
    void refused(const splintra::Refusal& refusal) override { refusals.push_back(refusal.text); }
    std::vector<std::string> refusals;
};

// A folder for the whole fuzzing process, removed at its end.
struct WorkDir {
    WorkDir() {
        path = (std::filesystem::temp_directory_path() / "splintra-fuzz-XXXXXX").string();
        if (::mkdtemp(path.data()) == nullptr) fail("mkdtemp");
    }
    ~WorkDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

const std::string& workDir() {
    static const WorkDir dir;
    return dir.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const splintra::fuzz::Input input(bytes, size);
    const std::string& data = input.log;
    const std::int64_t n = input.recordsPerFile;
    const std::size_t blockSize = input.blockSize;
    splintra::fuzz::checkScannerInPieces(data, input.pieceSize);

    const std::string& dir = workDir();
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        std::filesystem::remove(entry.path());
    const std::string source = dir + "/LOG.adi";
    {
        std::ofstream out(source, std::ios::binary);
        out << data;
    }

    // The check reads any input to its end, and every finding points at the "<" of a tag in it,
    // at an end-of-file mark, or, for a log that is none, at its start. Read in small blocks,
    // the check finds the same.
    std::vector<std::string> whole, divided;
    const splintra::CheckSummary summary = splintra::LogCheck::run(
        source,
        [&](const splintra::Finding& f) {
            const std::size_t line = splintra::fuzz::lineStart(data, f.line);
            const std::size_t at = line + static_cast<std::size_t>(f.column - 1);
            const bool atStart =
                f.kind == splintra::FindingKind::NotALog && f.line == 1 && f.column == 1;
            const char expected =
                f.kind == splintra::FindingKind::FieldsAfterEndOfFileMark ? '\x1A' : '<';
            check(atStart || (line != std::string::npos && f.column >= 1 && at < data.size() &&
                              data[at] == expected),
                  "finding at " + std::to_string(f.line) + ":" + std::to_string(f.column));
            for (const char c : splintra::findingText("LOG.adi", f))
                check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "a control byte told");
            whole.push_back(splintra::findingText("LOG.adi", f));
        },
        std::size_t{64} << 10);
    const splintra::CheckSummary dividedSummary = splintra::LogCheck::run(
        source,
        [&](const splintra::Finding& f) { divided.push_back(splintra::findingText("LOG.adi", f)); },
        blockSize * 16);
    check(divided == whole && dividedSummary == summary, "the check in small blocks differs");

    // The division counts the records the check does: a file for each.
    {
        splintra::DivisionOptions each;
        each.limits.records = 1;
        each.dryRun = true;
        QuietHost counting;
        const std::int64_t records =
            splintra::DivisionRun(blockSize).run(source, each, counting).files;
        check(records == summary.records, "the division counts " + std::to_string(records) +
                                              " records, the check " +
                                              std::to_string(summary.records));
    }

    QuietHost host;
    splintra::DivisionRun run(blockSize);
    const std::int64_t files = run.run(source, n, host).files;
    check(model::readAll(source) == data, "source changed");

    const model::Division expected = model::divide(data, n);
    if (!expected.error.empty()) {
        // A file that is no ADIF is named.
        const std::string refusal =
            expected.error == model::kNoHeaderEnd ? source + ": " + expected.error : expected.error;
        check(files == 0 && host.refusals == std::vector<std::string>{refusal},
              "refused with " + refusal);
    } else {
        check(host.refusals.empty(), "not refused");
    }
    const std::string difference = model::compareOutputs(
        data, n, files, [&](std::int64_t i) { return dir + "/LOG_" + std::to_string(i) + ".adi"; });
    check(difference.empty(), difference);
    check(std::distance(std::filesystem::directory_iterator(dir), {}) == files + 1,
          "no stray files");

    // Again with a byte limit as well, and then grouped: every record lands in one file whole.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path() != source) std::filesystem::remove(entry.path());
    splintra::DivisionOptions options;
    options.limits.records = n;
    options.limits.bytes = input.maxBytes;
    QuietHost limited;
    const std::int64_t sized = run.run(source, options, limited).files;
    const std::string sizedDifference = model::compareOutputs(
        model::divideLimited(data, n, options.limits.bytes), sized,
        [&](std::int64_t i) { return dir + "/LOG_" + std::to_string(i) + ".adi"; });
    check(sizedDifference.empty(),
          "with -C " + std::to_string(options.limits.bytes) + ": " + sizedDifference);

    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path() != source) std::filesystem::remove(entry.path());
    options.groupBy = "call";
    // A limit the header alone is over refuses the run: the groups get one they can meet.
    options.limits.bytes += static_cast<std::int64_t>(expected.header.size());
    QuietHost grouped;
    const std::int64_t groupedFiles = run.run(source, options, grouped).files;
    std::vector<std::pair<std::string, std::string>> groupedOutputs;  // name, bytes
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path() != source)
            groupedOutputs.emplace_back(entry.path().filename().string(),
                                        model::readAll(entry.path().string()));
    check(std::ssize(groupedOutputs) == groupedFiles, "grouped: files reported");
    splintra::fuzz::checkGrouped(data, groupedOutputs);
    return 0;
}

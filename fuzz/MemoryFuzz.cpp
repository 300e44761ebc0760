// libFuzzer target that needs no files: divides arbitrary bytes held in memory, plain with N
// records per file, with a byte limit too, planned in a dry run, and grouped by CALL, and checks
// each division against the model in tests/LogModel.h, and for POTA against tests/PotaModel.h. It
// mends them too: where --repair mends nothing and sets nothing aside, its files are the plain
// run's; and a log built from the input's bytes by tests/RepairModel.h gives back its known
// records. It runs the same walk and the same writers as a run over a file; only the log and the
// outputs live in memory.
//
// Input: see fuzz::Input in FuzzChecks.h; both targets share their corpora.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Divider.h"
#include "FuzzChecks.h"
#include "LogModel.h"
#include "MemorySource.h"
#include "Outputs.h"
#include "PotaModel.h"
#include "RepairModel.h"

namespace {

namespace model = splintra::model;

using splintra::fuzz::check;

// Outputs kept in memory: an output counts only once committed, and a run names each once.
class MemoryOutputs : public splintra::Outputs {
  public:
    using splintra::Outputs::create;
    std::unique_ptr<splintra::Output> create(const std::string& path, unsigned,
                                             std::size_t) override {
        return std::make_unique<File>(*this, path);
    }
    std::map<std::string, std::string> committed;

  private:
    class File : public splintra::Output {
      public:
        File(MemoryOutputs& outputs, std::string path)
            : outputs_(outputs), path_(std::move(path)) {}
        void write(std::string_view bytes) override {
            check(!done_, "written after commit");
            bytes_.append(bytes);
        }
        void commit() override {
            check(!done_, "committed twice");
            check(outputs_.committed.emplace(path_, std::move(bytes_)).second,
                  "one name for two outputs: " + path_);
            done_ = true;
        }

      private:
        MemoryOutputs& outputs_;
        std::string path_;
        std::string bytes_;
        bool done_ = false;
    };
};

class Host : public splintra::RunHost {
  public:
    void started(std::int64_t) override {}
    void progressed(std::int64_t) override {}
    void finished(const splintra::RunResult&) override {}
    void refused(const splintra::Refusal& refused) override { refusal = refused.text; }
    void fileEnded(const splintra::FileReport& file) override { reports.push_back(file); }
    std::string refusal;
    std::vector<splintra::FileReport> reports;
};

struct Division {
    std::string refusal;
    splintra::RunResult result;
    std::map<std::string, std::string> files;  // by name
    std::vector<splintra::FileReport> reports;
};

Division divide(const std::string& data, const splintra::DivisionOptions& options,
                std::size_t blockSize) {
    const splintra::Divider divider(options);
    splintra::MemorySource source(data, blockSize, divider.watchedFields(), "LOG.adi");
    if (divider.mends()) {
        source.reportFaults(true);
    } else {
        source.flagFaults(true);
    }
    MemoryOutputs outputs;
    Host host;
    Division out;
    if (const std::optional<splintra::Refusal> refusal = divider.divide(
            source, {"LOG", ".adi"}, options.dryRun ? nullptr : &outputs, host, out.result))
        out.refusal = refusal->text;
    out.files = std::move(outputs.committed);
    out.reports = std::move(host.reports);
    return out;
}

std::string nameOf(std::size_t i) {
    return "LOG_" + std::to_string(i + 1) + ".adi";
}

// The files are the model's, in order, and the result and the reports say so.
void checkFiles(const Division& got, const model::Division& expected, const std::string& what) {
    if (!expected.error.empty()) {
        const std::string refusal =
            expected.error == model::kNoHeaderEnd ? "LOG.adi: " + expected.error : expected.error;
        check(got.refusal == refusal && got.files.empty() && got.reports.empty(),
              what + ": refused with " + refusal);
        return;
    }
    check(got.refusal.empty(), what + ": not refused");
    check(got.files.size() == expected.parts.size() &&
              got.result.files == std::ssize(expected.parts) &&
              got.reports.size() == expected.parts.size(),
          what + ": " + std::to_string(got.files.size()) + " files, not " +
              std::to_string(expected.parts.size()));
    check(got.result.header == expected.header, what + ": header");
    for (std::size_t i = 0; i < expected.parts.size(); ++i) {
        const auto file = got.files.find(nameOf(i));
        check(file != got.files.end() && file->second == expected.header + expected.parts[i],
              what + ": file " + std::to_string(i + 1) + " differs");
        check(got.reports[i].path == nameOf(i) && got.reports[i].bytes == std::ssize(file->second),
              what + ": report of file " + std::to_string(i + 1));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const splintra::fuzz::Input input(bytes, size);
    const std::string& log = input.log;
    splintra::fuzz::checkScannerInPieces(log, input.pieceSize);

    splintra::DivisionOptions options;
    options.limits.records = input.recordsPerFile;
    checkFiles(divide(log, options, input.blockSize), model::divide(log, input.recordsPerFile),
               "-n");

    options.limits.bytes = input.maxBytes;
    const std::string limited = "-n " + std::to_string(input.recordsPerFile) + " -C " +
                                std::to_string(options.limits.bytes);
    const Division written = divide(log, options, input.blockSize);
    checkFiles(written, model::divideLimited(log, input.recordsPerFile, options.limits.bytes),
               limited);

    // A dry run plans the files that a run writes: their records and bytes.
    options.dryRun = true;
    const Division planned = divide(log, options, input.blockSize);
    check(planned.refusal == written.refusal && planned.reports.size() == written.reports.size(),
          limited + " --dry-run: as many files");
    for (std::size_t i = 0; i < planned.reports.size(); ++i)
        check(planned.reports[i].bytes == written.reports[i].bytes &&
                  planned.reports[i].records == written.reports[i].records,
              limited + " --dry-run: file " + std::to_string(i + 1));

    options.dryRun = false;
    options.groupBy = "call";
    // A limit the header alone is over refuses the run: the groups get one they can meet.
    options.limits.bytes += static_cast<std::int64_t>(model::divide(log, 1).header.size());
    const Division grouped = divide(log, options, input.blockSize);
    std::vector<std::string> files;
    for (const auto& [name, content] : grouped.files) files.push_back(content);
    const std::vector<std::pair<std::string, std::string>> named(grouped.files.begin(),
                                                                 grouped.files.end());
    check(grouped.result.files == std::ssize(files), "grouped: files reported");
    std::int64_t records = 0;
    for (const splintra::GroupReport& group : grouped.result.groups) records += group.records;
    check(grouped.refusal.empty() == (records > 0), "grouped: records counted");
    splintra::fuzz::checkGrouped(log, named);

    // --repair on the same bytes: where it mends nothing and sets nothing aside, it divides as
    // a plain run does.
    splintra::DivisionOptions repairing;
    repairing.limits.records = input.recordsPerFile;
    repairing.repair = true;
    splintra::DivisionOptions plainOptions;
    plainOptions.limits.records = input.recordsPerFile;
    const Division plain = divide(log, plainOptions, input.blockSize);
    const Division repaired = divide(log, repairing, input.blockSize);
    const splintra::RepairReport& report = repaired.result.repair;
    check(!plain.refusal.empty() || report.repaired || !repaired.refusal.empty(),
          "--repair: a report");
    if (repaired.refusal.empty() && report.mendedLengths == 0 && report.setAside == 0)
        check(repaired.files == plain.files, "--repair with nothing to mend: the plain files");

    // A log of known records, chosen by the input's bytes.
    std::size_t at = 0;
    const model::RepairLog known = model::repairLog([&](int n) {
        const auto byte = at < size ? bytes[at++] : std::uint8_t{0};
        return static_cast<int>(byte % static_cast<unsigned>(n));
    });
    if (!known.kept.empty()) {
        splintra::DivisionOptions all;
        all.limits.records = 0;
        all.repair = true;
        const std::string head = "h<eoh>\n";
        const Division mended = divide(head + known.written, all, input.blockSize);
        check(mended.refusal.empty(), "known records: divided");
        const auto file = mended.files.find("LOG_1.adi");
        check(file != mended.files.end() && file->second == head + known.kept,
              "known records: given back, their lengths mended");
        const auto rejected = mended.files.find("LOG_rejected.adi");
        check(known.setAside == 0
                  ? rejected == mended.files.end()
                  : rejected != mended.files.end() && rejected->second == head + known.rejected,
              "known records: the broken ones set aside as written");
        check(mended.result.repair.mendedLengths == known.wrongLengths, "known records: mends");
    }

    // --for pota on a log of n-fers and hunted n-fers, chosen by the input's bytes: each QSO
    // with a park is in each of its parks' files, once for each park it hunted, changed only in
    // the list fields.
    at = 0;
    const model::PotaLog pota = model::potaLog([&](int n) {
        const auto byte = at < size ? bytes[size - 1 - at++] : std::uint8_t{0};
        return static_cast<int>(byte % static_cast<unsigned>(n));
    });
    splintra::DivisionOptions forPota;
    forPota.service = splintra::Service::Pota;
    const std::string head = "h<eoh>\n";
    const Division parks = divide(head + pota.written, forPota, input.blockSize);
    check(parks.refusal.empty() == !pota.files.empty(), "--for pota: refused only without files");
    check(parks.files.size() == pota.files.size(), "--for pota: as many files as the model");
    for (const auto& [name, bytes] : pota.files) {
        const auto file = parks.files.find(name);
        check(file != parks.files.end() && file->second == head + bytes,
              "--for pota: " + name + " is the model's");
    }
    return 0;
}

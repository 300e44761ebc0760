// splintra-split: divides an ADIF log from the command line, for batch use and scripts.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>

#include "CheckReport.h"
#include "Division.h"
#include "Errors.h"
#include "Grouping.h"
#include "LogCheck.h"
#include "Naming.h"
#include "OutputFile.h"
#include "Paths.h"
#include "Process.h"
#include "Progress.h"
#include "Texts.h"
#include "Version.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kProgram = "splintra-split";

void printError(const std::string& message) {
    std::cerr << kProgram << ": " << message << '\n';
}

void printFailure(const splintra::Error& e) {
    using Kind = splintra::Error::Kind;
    if (e.kind() == Kind::Io ||
        (e.kind() == Kind::OpenSource && e.code() != splintra::Error::kNotRegularFileCode)) {
        printError(e.path() + ": " + e.reason());
    } else {
        // What the run's own words say better than a code: "Cannot open file /dev/zero: not a
        // regular file", "LOG.adi changed while it was being divided".
        printError(e.kind() == Kind::OpenSource ? std::string(e.what()) + ": " + e.reason()
                                                : e.what());
    }
}

// Prints the summary, the plan and errors; draws a progress bar on a terminal once a run takes
// a while.
class ConsoleHost : public splintra::RunHost {
  public:
    ConsoleHost(bool quiet, bool dryRun)
        : quiet_(quiet),
          dryRun_(dryRun),
          showBar_(!quiet && ::isatty(STDERR_FILENO) == 1),
          start_(Clock::now()) {}

    void started(std::int64_t totalBytes) override { total_ = totalBytes; }
    void progressed(std::int64_t doneBytes) override {
        if (!showBar_) return;
        const auto now = Clock::now();
        if (now - start_ < std::chrono::milliseconds(500) ||
            now - lastDraw_ < std::chrono::milliseconds(100))
            return;
        lastDraw_ = now;
        const int percent = splintra::scaleProgress(doneBytes, total_, 100);
        const int filled = percent * kWidth / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, ' ').c_str(), percent);
        std::fflush(stderr);
        drawn_ = true;
    }
    void fileEnded(const splintra::FileReport& file) override {
        if (!dryRun_ || quiet_) return;
        eraseBar();
        std::cout << file.path << ": " << file.records << " records, " << file.bytes << " bytes";
        if (!file.firstDate.empty())
            std::cout << ", QSO_DATE " << file.firstDate << " to " << file.lastDate;
        std::cout << '\n';
    }
    void warned(const std::string& message) override {
        if (quiet_) return;
        eraseBar();
        printError("warning: " + message);
    }
    // The count as a warning, then each file by its whole name on a line of its own.
    void olderFilesFound(const std::vector<std::string>& paths) override {
        if (quiet_) return;
        std::istringstream lines(splintra::olderFilesText(paths));
        std::string line;
        std::getline(lines, line);
        warned(line);
        while (std::getline(lines, line)) std::cerr << line << '\n';
    }
    void finished(const splintra::RunResult& result) override {
        eraseBar();
        if (quiet_) return;
        std::cout << (dryRun_ ? splintra::plannedSummaryText(result.files)
                              : splintra::summaryText(result.files))
                  << '\n';
        if (!result.groups.empty()) std::cout << splintra::groupLinesText(result.groups) << '\n';
        if (result.repair.repaired) std::cout << splintra::repairSummaryText(result.repair) << '\n';
    }
    void recordSetAside(const std::string& line) override {
        eraseBar();
        std::cerr << line << '\n';
    }
    void refused(const splintra::Refusal& refusal) override {
        eraseBar();
        printError(refusal.text);
    }
    void eraseBar() {
        if (!drawn_) return;
        std::fprintf(stderr, "\r%*s\r", kWidth + 8, "");
        drawn_ = false;
    }

  private:
    static constexpr int kWidth = 40;
    bool quiet_;
    bool dryRun_;
    bool showBar_;
    bool drawn_ = false;
    std::int64_t total_ = 0;
    Clock::time_point start_;
    Clock::time_point lastDraw_{};
};

// Whether standard output took the report whole; says why not, as a failure of the tool's own.
bool reportWritten() {
    std::cout.flush();
    if (std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    const int code = errno;
    printError(std::string("write error: ") +
               (code != 0 ? splintra::Error::systemErrorText(code) : "standard output failed"));
    return false;
}

// Prints where the log breaks the ADIF rules; 0 without errors, 1 with them or when it cannot
// be read.
int checkLog(const std::string& source, bool quiet) {
    try {
        const splintra::CheckSummary summary =
            splintra::LogCheck::run(source, [&](const splintra::Finding& finding) {
                if (!quiet) std::cout << splintra::findingText(source, finding) << '\n';
            });
        std::cout << splintra::checkReportEnd(source, summary, "--repair", quiet) << '\n';
        if (!reportWritten()) return 1;
        return summary.errors > 0 ? 1 : 0;
    } catch (const splintra::Error& e) {
        printFailure(e);
        return 1;
    }
}

CLI::Validator checkedBy(bool (*valid)(const std::string&), const std::string& what) {
    return CLI::Validator(
        [valid, what](std::string& text) { return valid(text) ? std::string() : what + text; }, "");
}

}  // namespace

int main(int argc, char** argv) {
    prepareProcess();
    CLI::App app{
        "Divides an ADIF log into numbered files, every one starting with the log's header: "
        "LOG.adi gives LOG_1.adi, LOG_2.adi, ... No QSO record is cut, dropped or repeated.",
        kProgram};
    app.set_version_flag("--version", std::string(kProgram) + " " + splintra::kRelease);
    app.get_formatter()->label("REQUIRED", "");
    app.get_formatter()->column_width(28);

    std::string recordsText = "1000", sizeText, source;
    splintra::DivisionOptions options;
    bool quiet = false;
    app.add_option("SOURCE", source, "The ADIF log to divide")->required()->type_name("");
    auto* records =
        app.add_option("-n,--records", recordsText,
                       "QSO records per file, 1000 unless given: decimal with an optional sign, "
                       "or hex after $, x, X, 0x or 0X; 0 or less means no record limit")
            ->type_name("N")
            ->check(checkedBy(
                [](const std::string& t) { return splintra::parseInteger(t).has_value(); },
                "not a whole number: "));
    app.add_option("-C,--max-bytes", sizeText,
                   "Bytes per file at most, header included: a number with K, M or G (powers "
                   "of 1024) or KB, MB or GB (powers of 1000), in any letter case; without -n, "
                   "no record limit")
        ->type_name("SIZE")
        ->check(
            checkedBy([](const std::string& t) { return splintra::parseByteSize(t).has_value(); },
                      "not a size: "));
    app.add_option("--by", options.groupBy,
                   "A series of files per group: fields separated by commas, such as band or "
                   "station_callsign,my_gridsquare, where year and month are those of QSO_DATE")
        ->type_name("KEY")
        ->check(CLI::Validator(
            [](std::string& text) {
                const std::string problem = splintra::GroupKey::problem(text);
                return problem.empty() ? problem : "not a key: " + text + ": " + problem;
            },
            ""));
    app.add_option("-o,--output-dir", options.outputFolder,
                   "Write the files into DIR, created when missing, instead of beside SOURCE")
        ->type_name("DIR")
        ->check(checkedBy([](const std::string& t) { return !t.empty(); }, "no folder named"));
    app.add_flag("--dry-run", options.dryRun,
                 "Write nothing; print each file that would be written, with its records, "
                 "bytes and earliest and latest QSO_DATE");
    app.add_flag("--repair", options.repair,
                 "Mend the lengths that count characters (UTF-8, or GBK and Big5) or line ends "
                 "as CR LF, keeping every other byte; set records that no reading explains "
                 "aside, byte for byte, in BASE_rejected.adi, each told on stderr");
    bool check = false;
    app.add_flag(
        "--check", check,
        "Divide nothing: read the whole log and print where it breaks the ADIF rules, "
        "one line per finding (FILE:LINE:COLUMN: error|warning: record R: what is wrong), then "
        "the counts");
    app.add_flag("-q,--quiet", quiet,
                 "Print errors only: no summary, progress or warnings; with --check, only the "
                 "counts");
    for (CLI::Option* option : app.get_options())
        option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    app.footer(
        "Exit status: 0 when divided, 1 when the log could not be divided, 2 for a usage error. "
        "With --check: 0 when the log has no errors, 1 when it has, 2 for a usage error.");

    const std::vector<std::string> arguments = commandLineArguments(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::ParseError& e) {
        for (const CLI::Option* option : app.get_options()) {
            if (option->count() > 1 && dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
                printError(option->get_name() + " may be given only once");
                return 2;
            }
        }
        if (e.get_exit_code() == 0) return app.exit(e);
        printError(e.what());
        std::cerr << "Run with --help for more information.\n";
        return 2;
    }
    options.limits.records = *splintra::parseInteger(recordsText);
    if (!sizeText.empty()) {
        options.limits.bytes = *splintra::parseByteSize(sizeText);
        if (records->count() == 0) options.limits.records = 0;
    }

    if (check) {
        // The check divides nothing: an option of the division would be silently ignored.
        std::string unused;
        for (const char* name :
             {"--records", "--max-bytes", "--by", "--output-dir", "--dry-run", "--repair"}) {
            if (app.get_option(name)->count() == 0) continue;
            if (!unused.empty()) unused += ", ";
            unused += app.get_option(name)->get_name();
        }
        if (!unused.empty()) {
            printError("--check divides nothing and takes no " + unused);
            std::cerr << "Run with --help for more information.\n";
            return 2;
        }
        return checkLog(source, quiet);
    }
    splintra::OutputFile::removeTemporariesOnSignals();
    ConsoleHost host(quiet, options.dryRun);
    splintra::DivisionRun run;
    try {
        const bool divided = run.run(source, options, host).files > 0;
        if (!reportWritten()) return 1;
        return divided ? 0 : 1;
    } catch (const splintra::Error& e) {
        host.eraseBar();
        printFailure(e);
        return 1;
    } catch (const std::exception& e) {
        host.eraseBar();
        printError(e.what());
        return 1;
    }
}

// splintra-split: divides an ADIF log from the command line, for batch use and scripts.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>

#include "CheckReport.h"
#include "Division.h"
#include "Errors.h"
#include "LogCheck.h"
#include "Naming.h"
#include "OutputFile.h"
#include "Paths.h"
#include "Process.h"
#include "Progress.h"
#include "RunOptions.h"
#include "Texts.h"
#include "Version.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kProgram = "splintra-split";

void printError(const std::string& message) {
    std::cerr << kProgram << ": " << message << '\n';
}

// Picks the wording by kind: a system failure reads as path and reason, the rest in the error's
// own words. A source that is not a regular file has a code of its own and keeps those words too,
// with the reason added.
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
    // The bar needs a terminal on standard error, where it is drawn; redirected output never gets
    // its carriage returns. The clock starts here, so the host should be made just before the work
    // it times.
    ConsoleHost(bool quiet, bool dryRun)
        : quiet_(quiet),
          dryRun_(dryRun),
          showBar_(!quiet && ::isatty(STDERR_FILENO) == 1),
          start_(Clock::now()) {}

    void started(std::int64_t totalBytes) override { total_ = totalBytes; }
    void progressed(std::int64_t doneBytes) override {
        if (!showBar_) return;
        const auto now = Clock::now();
        // Nothing is drawn in the first half second, so a short run shows no bar, and after that
        // at most ten times a second.
        if (now - start_ < std::chrono::milliseconds(500) ||
            now - lastDraw_ < std::chrono::milliseconds(100))
            return;
        lastDraw_ = now;
        const int percent = splintra::scaleProgress(doneBytes, total_, 100);
        const int filled = percent * kWidth / 100;
        // The carriage return without a newline redraws the bar in place. At 50 percent, 20 of the
        // 40 cells are filled.
        std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, ' ').c_str(), percent);
        std::fflush(stderr);
        drawn_ = true;
    }
    void fileEnded(const splintra::FileReport& file) override {
        // Only a dry run lists its files one by one; a real division leaves them to the summary.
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
        // Only the first line gets the program's name and "warning:"; the paths after it stay
        // bare.
        warned(line);
        while (std::getline(lines, line)) std::cerr << line << '\n';
    }
    void finished(const splintra::RunResult& result) override {
        eraseBar();
        // The bar goes even when quiet ends the method here. Below, the warning goes to standard
        // error and the summaries to standard output, so a script can keep them apart.
        if (quiet_) return;
        // What log services would cut or refuse, told on every division.
        if (const std::string faults = splintra::faultsText(result.faults, "--repair", "--check");
            !faults.empty())
            printError("warning: " + faults);
        std::cout << (dryRun_ ? splintra::plannedSummaryText(result.files)
                              : splintra::summaryText(result.files))
                  << '\n';
        if (!result.groups.empty()) std::cout << splintra::groupLinesText(result.groups) << '\n';
        if (result.repair.told())
            std::cout << splintra::repairSummaryText(result.repair, dryRun_) << '\n';
    }
    // Printed even with quiet, as refused() is: quiet silences the summary, the plan and warnings,
    // not these.
    void recordSetAside(const std::string& line) override {
        eraseBar();
        std::cerr << line << '\n';
    }
    void refused(const splintra::Refusal& refusal) override {
        eraseBar();
        printError(refusal.text);
    }
    // Does nothing unless a bar is on the screen, so it can be called before any output. Whatever
    // prints while a bar may be up must call it first, or the text lands on the bar's line.
    void eraseBar() {
        if (!drawn_) return;
        // The bar takes 47 columns: two brackets, 40 cells, a space, three digits and the percent
        // sign. 48 spaces cover it.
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
    // A full disk or a closed pipe may show only when buffered bytes are written, so both the
    // stream and the C buffer beneath it are flushed before the result is believed.
    std::cout.flush();
    if (std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    // Read before anything else is called, since printing the message could change errno.
    const int code = errno;
    printError(std::string("write error: ") +
               (code != 0 ? splintra::Error::systemErrorText(code) : "standard output failed"));
    return false;
}

// Prints where the log breaks the ADIF rules; 0 without errors, 1 with them or when it cannot
// be read.
int checkLog(const std::string& source, bool quiet, const splintra::DivisionOptions& options) {
    // The same bar as a division's, on a terminal, once the check takes a while.
    ConsoleHost progress(quiet, false);
    try {
        const splintra::CheckSummary summary = splintra::LogCheck::run(
            source,
            [&](const splintra::Finding& finding) {
                // Quiet drops the single findings; the closing report is still printed and the
                // exit status stays the same.
                if (quiet) return;
                progress.eraseBar();
                std::cout << splintra::findingText(source, finding) << '\n';
            },
            &progress, options.service, options.since);
        progress.eraseBar();
        std::cout << splintra::checkReportEnd(source, summary, "--repair", quiet) << '\n';
        // A report that was cut short must not pass for a log without errors.
        if (!reportWritten()) return 1;
        // Warnings alone leave the status at 0.
        return summary.errors > 0 ? 1 : 0;
    } catch (const splintra::Error& e) {
        progress.eraseBar();
        printFailure(e);
        return 1;
    }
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

    std::string source;
    app.add_option("SOURCE", source, "The ADIF log to divide")->required()->type_name("");
    // Each option as its row describes it; a value is checked by its row's rule as it is read.
    constexpr std::size_t kOptions = std::size(splintra::kOptionRows);
    // These three arrays run parallel to kOptionRows. The parser keeps references to the elements
    // of `values` and `flags`, so both must stay in place until parsing is done.
    std::array<std::string, kOptions> values;
    std::array<bool, kOptions> flags{};
    std::array<CLI::Option*, kOptions> given{};
    for (std::size_t k = 0; k < kOptions; ++k) {
        const splintra::OptionRow& row = splintra::kOptionRows[k];
        if (row.valueName == nullptr) {
            given[k] = app.add_flag(row.flags, flags[k], row.help);
            continue;
        }
        // The validator returns an empty string for a good value; any other text makes the parse
        // fail with that text.
        given[k] = app.add_option(row.flags, values[k], row.help)
                       ->type_name(row.valueName)
                       ->check(CLI::Validator(
                           [&row](std::string& text) {
                               const std::optional<std::string> problem = row.problem(text);
                               return problem ? splintra::refusedValueText(row, text, *problem)
                                              : std::string();
                           },
                           ""));
    }
    // A repeated option, flags included, fails the parse instead of one value silently winning. It
    // has to follow the loop above to reach every option.
    for (CLI::Option* option : app.get_options())
        option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    app.footer(
        "Exit status: 0 when divided, 1 when the log could not be divided, 2 for a usage error. "
        "With --check: 0 when the log has no errors, 1 when it has, 2 for a usage error.");

    const std::vector<std::string> arguments = commandLineArguments(argc, argv);
    std::vector<const char*> pointers;
    // The pointers lead into the strings of `arguments`, which must stay unchanged until parse()
    // returns. The count comes from here and not from argc, as the list may have been built anew.
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::ParseError& e) {
        // A repeat arrives as a mismatch in the number of arguments; the option counted more than
        // once gives a plainer message.
        for (const CLI::Option* option : app.get_options()) {
            if (option->count() > 1 && dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
                printError(option->get_name() + " may be given only once");
                return 2;
            }
        }
        // Help and version also arrive as exceptions, with exit code 0; exit() prints their text.
        if (e.get_exit_code() == 0) return app.exit(e);
        if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
            for (const std::string& extra : app.remaining()) {
                // What is left over can also hold surplus file names or a lone "-"; those fall
                // through to the parser's own message.
                if (extra.size() < 2 || extra[0] != '-') continue;
                printError("unknown option " + extra + "; see " + kProgram + " --help");
                return 2;
            }
        }
        printError(e.what());
        std::cerr << "Run with --help for more information.\n";
        return 2;
    }
    // Uses the option's enum value as an index, so the enum and kOptionRows must keep the same
    // order.
    const auto isGiven = [&](splintra::Option option) {
        return given[static_cast<std::size_t>(option)]->count() > 0;
    };
    const bool quiet = isGiven(splintra::Option::Quiet);
    if (const std::string problem = splintra::combinationProblem(
            isGiven,
            [&](splintra::Option option) { return values[static_cast<std::size_t>(option)]; });
        !problem.empty()) {
        printError(problem);
        std::cerr << "Run with --help for more information.\n";
        return 2;
    }
    if (isGiven(splintra::Option::Check)) {
        // The check divides nothing: an option of the division would be silently ignored.
        std::string unused;
        for (std::size_t k = 0; k < kOptions; ++k) {
            // Passes over options that apply to a check and those not given. The rest are
            // gathered, so that one message names them all.
            if ((splintra::kOptionRows[k].runs & splintra::kCheckRun) != 0 ||
                given[k]->count() == 0)
                continue;
            if (!unused.empty()) unused += ", ";
            unused += given[k]->get_name();
        }
        if (!unused.empty()) {
            printError("--check divides nothing and takes no " + unused);
            std::cerr << "Run with --help for more information.\n";
            return 2;
        }
    }
    splintra::DivisionOptions options;
    // Only options that were given are applied; the others keep the defaults of DivisionOptions.
    // This comes before the check starts, because the check reads the service and the since date
    // from here.
    for (std::size_t k = 0; k < kOptions; ++k)
        if (given[k]->count() > 0 && splintra::kOptionRows[k].apply != nullptr)
            splintra::kOptionRows[k].apply(values[k], options);
    if (isGiven(splintra::Option::Check)) return checkLog(source, quiet, options);
    // A size limit alone is the only limit.
    if (isGiven(splintra::Option::MaxBytes) && !isGiven(splintra::Option::Records))
        options.limits.records = 0;

    // Set before run() starts, so that it is in force while the division writes.
    splintra::OutputFile::removeTemporariesOnSignals();
    ConsoleHost host(quiet, options.dryRun);
    splintra::DivisionRun run;
    try {
        // A run that ends without an exception but with no files, such as a refused one, still
        // exits with 1.
        const bool divided = run.run(source, options, host).files > 0;
        // Lost output gives 1 even when the log was divided, since the caller has not seen the
        // whole report.
        if (!reportWritten()) return 1;
        return divided ? 0 : 1;
    } catch (const splintra::Error& e) {
        host.eraseBar();
        printFailure(e);
        return 1;
    } catch (const std::exception& e) {
        // Takes other standard exceptions, such as running out of memory, so that they end in a
        // message and status 1 rather than in termination.
        host.eraseBar();
        printError(e.what());
        return 1;
    }
}

// splintra-split: divides an ADIF log from the command line, for batch use and scripts.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "Division.h"
#include "Errors.h"
#include "Naming.h"
#include "OutputFile.h"
#include "Version.h"

namespace {

using Clock = std::chrono::steady_clock;

// Prints the summary and errors; draws a progress bar on a terminal once a run takes a while.
class ConsoleHost : public splintra::RunHost {
  public:
    ConsoleHost() : showBar_(::isatty(STDERR_FILENO) == 1), start_(Clock::now()) {}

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
    void finished(std::int64_t files) override {
        eraseBar();
        std::cout << splintra::summaryText(files) << '\n';
    }
    void refused(const std::string& message) override {
        eraseBar();
        std::cerr << "splintra-split: " << message << '\n';
    }
    void eraseBar() {
        if (!drawn_) return;
        std::fprintf(stderr, "\r%*s\r", kWidth + 8, "");
        drawn_ = false;
    }

  private:
    static constexpr int kWidth = 40;
    bool showBar_;
    bool drawn_ = false;
    std::int64_t total_ = 0;
    Clock::time_point start_;
    Clock::time_point lastDraw_{};
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Divides an ADIF log into numbered files of at most N QSO records each, every one "
        "starting with the log's header: LOG.adi gives LOG_1.adi, LOG_2.adi, ...",
        "splintra-split"};
    app.set_version_flag("--version", splintra::kVersion);
    std::string recordsText = "1000";
    std::string source;
    app.add_option(
           "-n,--records", recordsText,
           "QSO records per file (decimal, or hex after $ or 0x); 0 or less puts all in one file")
        ->default_str("1000")
        ->check(CLI::Validator(
            [](std::string& text) {
                return splintra::parseInteger(text) ? std::string() : "not an integer: " + text;
            },
            "INTEGER"));
    app.add_option("SOURCE", source, "The ADIF log to divide")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }

    splintra::OutputFile::removeTemporariesOnSignals();
    ConsoleHost host;
    splintra::DivisionRun run;
    try {
        const std::int64_t files = run.run(source, *splintra::parseInteger(recordsText), host);
        return files > 0 ? 0 : 1;
    } catch (const splintra::Error& e) {
        host.eraseBar();
        std::cerr << "splintra-split: " << e.path() << ": " << e.reason() << '\n';
        return 1;
    } catch (const std::exception& e) {
        host.eraseBar();
        std::cerr << "splintra-split: " << e.what() << '\n';
        return 1;
    }
}

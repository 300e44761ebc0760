#include "RunSession.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "CheckReport.h"
#include "ErrorReport.h"
#include "Errors.h"
#include "FormLayout.h"
#include "LogCheck.h"
#include "Paths.h"
#include "Progress.h"
#include "Texts.h"
#include "Utf8Path.h"
#include "WindowTexts.h"

namespace splintra::window {

namespace {

// Thrown through the run to end it early; the run cleans up as after any failure.
struct RunCancelled {};

}  // namespace

// The window as the division run's surroundings.
class RunSession::Host : public RunHost {
  public:
    Host(RunSession& session, bool dryRun) : session_(session), dryRun_(dryRun) {}

    void started(std::int64_t totalBytes) override {
        total_ = totalBytes;
        lastTurn_ = Clock::now();
    }
    // The bar moves only when events are processed: nothing could paint it in between.
    void progressed(std::int64_t doneBytes) override {
        const Clock::time_point now = Clock::now();
        if (now - lastTurn_ < kTurnInterval) return;
        session_.view_.showProgress(scaleProgress(doneBytes, total_, kSteps), kSteps);
        session_.view_.processEvents();
        lastTurn_ = Clock::now();
        if (session_.cancelPending_) throw RunCancelled();
    }
    void fileEnded(const FileReport& file) override {
        if (firstFile_.empty()) firstFile_ = file.path;
        if (dryRun_) files_.push_back(file);
    }
    // Each as it is when listed: Remove removes only a file that is still that one.
    void olderFilesFound(const std::vector<std::string>& paths) override {
        older_ = paths;
        for (const std::string& path : paths) stamps_.push_back(fileStamp(path));
    }
    // What the user should know goes into the summary, below what was made.
    void warned(const std::string& message) override { warnings_.push_back(message); }
    void finished(const RunResult& result) override {
        const std::int64_t files = result.files;
        WindowView& view = session_.view_;
        view.hideProgress();
        if (dryRun_) {
            std::string text = plannedSummaryText(files);
            if (result.repair.told())
                text.append("\n").append(repairSummaryText(result.repair, true));
            appendWarnings(text, result);
            planned_ = view.showPreview(files_, text);
            return;
        }
        std::string text = summaryText(files);
        if (!result.groups.empty()) text.append("\n").append(groupLinesText(result.groups));
        if (result.repair.told()) text.append("\n").append(repairSummaryText(result.repair));
        appendWarnings(text, result);
        if (!older_.empty()) text.append("\n").append(olderFilesText(older_));
        switch (view.askSummary(text, kSummaryCaption, older_)) {
            case SummaryChoice::OpenFolder: {
                const std::filesystem::path first =
                    std::filesystem::absolute(pathOf(firstFile_)).lexically_normal();
                view.showFolder(utf8Of(first.parent_path()), utf8Of(first));
                break;
            }
            case SummaryChoice::RemoveOlderFiles: {
                std::vector<std::string> kept;
                for (std::size_t i = 0; i < older_.size(); ++i)
                    if (!removeFileIfSame(older_[i], stamps_[i])) kept.push_back(older_[i]);
                if (!kept.empty()) view.showError(changedOlderFilesText(kept));
                break;
            }
            case SummaryChoice::Ok:
                break;
        }
    }
    // A clash of group names, or a count past its end, found deep in a grouped run, is told as
    // a failure is: in the error report, once the run has ended.
    void refused(const Refusal& refusal) override {
        if (refusal.kind == Refusal::Kind::GroupNamesClash ||
            refusal.kind == Refusal::Kind::TooManyRecords) {
            failure_ = ErrorReport{errorReportText(refusal.text), {}};
            return;
        }
        session_.view_.showError(refusal.text);
    }
    /// A refusal that the window reports as a failure.
    const std::optional<ErrorReport>& failure() const { return failure_; }

    // What the tool warns of, and what log services would cut or refuse.
    void appendWarnings(std::string& text, const RunResult& result) const {
        for (const std::string& warning : warnings_) text.append("\n").append(warning);
        const std::string faults = faultsText(result.faults, kRepairCaption, kCheckCaption);
        if (!faults.empty()) text.append("\n").append(faults);
    }

    /// After a dry run: whether the user chose to divide as planned.
    bool divideAsPlanned() const { return planned_; }

  private:
    using Clock = std::chrono::steady_clock;
    static constexpr int kSteps = 10000;
    static constexpr auto kTurnInterval = std::chrono::milliseconds(10);

    RunSession& session_;
    const bool dryRun_;
    std::int64_t total_ = 0;
    Clock::time_point lastTurn_;
    std::string firstFile_;
    std::vector<FileReport> files_;  // in a dry run, for the preview
    std::optional<ErrorReport> failure_;
    std::vector<std::string> warnings_;
    std::vector<std::string> older_;
    std::vector<FileStamp> stamps_;
    bool planned_ = false;
};

void RunSession::start(const std::string& sourceText, std::int64_t recordsPerFile,
                       const PanelOptions& panel) {
    if (running_) return;
    // Repair mends or sets aside every record with an error: nothing to ask then.
    const bool repairs = panel.open && panel[Part::Repair] == "1";
    DivideChoice choice = DivideChoice::Divide;
    if (checkedErrors_ > 0 && !repairs && expandHome(sourceText) == checkedPath_)
        choice = view_.askDivideAnyway(divideAnywayText(checkedErrors_));
    if (choice == DivideChoice::Cancel) return;
    ReadOptions read = readOptions(recordsPerFile, panel, false);
    if (!read.error.empty()) return view_.showError(read.error);
    if (choice == DivideChoice::RepairAndDivide) optionRow(Option::Repair).apply("", read.options);
    run(sourceText, read.options);
}

void RunSession::preview(const std::string& sourceText, std::int64_t recordsPerFile,
                         const PanelOptions& panel) {
    if (running_) return;
    const ReadOptions read = readOptions(recordsPerFile, panel, true);
    if (!read.error.empty()) return view_.showError(read.error);
    if (run(sourceText, read.options)) start(sourceText, recordsPerFile, panel);
}

bool RunSession::run(const std::string& sourceText, const DivisionOptions& options) {
    bool divide = false;
    const bool done = whileRunning(
        [&](Host& host) {
            division_.run(expandHome(sourceText), options, host);
            divide = options.dryRun && host.divideAsPlanned();
        },
        options.dryRun);
    return done && divide;
}

bool RunSession::whileRunning(const std::function<void(Host&)>& work, bool dryRun) {
    running_ = true;
    view_.runStarted();
    std::optional<ErrorReport> failure;
    bool done = false;
    try {
        Host host(*this, dryRun);
        work(host);
        failure = host.failure();
        done = !failure;
    } catch (const RunCancelled&) {
    } catch (const std::exception& e) {
        failure = errorReportFor(e);
    }
    // The window is ready for the next run before it reports what stopped this one.
    view_.hideProgress();
    running_ = false;
    cancelPending_ = false;
    view_.runEnded();
    if (failure) view_.showErrorReport(failure->text, failure->detail);
    if (quitPending_) {
        view_.closeWindow();
        return false;
    }
    return done;
}

void RunSession::check(const std::string& sourceText, const PanelOptions& panel) {
    if (running_) return;
    const std::string path = expandHome(sourceText);
    if (path.empty()) return view_.showError(kNoSourceText);
    const ReadOptions read = readOptions(0, panel, true);
    if (!read.error.empty()) return view_.showError(read.error);
    const std::string name = fileNameOf(path);
    std::vector<FindingRow> rows;
    CheckSummary summary;
    // A check shows its progress and keeps the controls locked as a run does.
    const bool checked = whileRunning(
        [&](Host& host) {
            summary = LogCheck::run(
                path,
                [&](const Finding& f) {
                    rows.push_back({std::to_string(f.line), std::to_string(f.column),
                                    f.record > 0 ? std::to_string(f.record) : "header", f.field,
                                    f.text, findingText(name, f), f.isError()});
                },
                &host, read.options.service, read.options.since);
        },
        false);
    if (!checked) return;
    // Errors first, each kind in the log's order: a few errors are not lost among many warnings.
    std::stable_partition(rows.begin(), rows.end(), [](const FindingRow& r) { return r.error; });
    checkedPath_ = path;
    checkedErrors_ = summary.errors;
    const std::string text = checkReportEnd(name, summary, kRepairCaption);
    view_.showFindings(rows, text);
}

bool RunSession::closeRequested() {
    if (!running_) return true;
    quitPending_ = true;
    return false;
}

bool RunSession::terminate() {
    cancelPending_ = running_;
    return closeRequested();
}

}  // namespace splintra::window

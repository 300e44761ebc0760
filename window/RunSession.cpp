#include "RunSession.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "ErrorReport.h"
#include "Paths.h"
#include "WindowTexts.h"

namespace splintra::window {

namespace {

// Thrown through the run to end it early; the run cleans up as after any failure.
struct RunCancelled {};

std::filesystem::path pathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

// The window as the division run's surroundings.
class RunSession::Host : public RunHost {
  public:
    explicit Host(RunSession& session) : session_(session) {}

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
    }
    void olderFilesFound(const std::vector<std::string>& paths) override { older_ = paths; }
    void finished(std::int64_t files) override {
        WindowView& view = session_.view_;
        view.hideProgress();
        std::string text = summaryText(files);
        if (!older_.empty()) text.append("\n").append(olderFilesText(older_));
        switch (view.askSummary(text, kSummaryCaption, !older_.empty())) {
            case SummaryChoice::OpenFolder: {
                const std::filesystem::path first =
                    std::filesystem::absolute(pathOf(firstFile_)).lexically_normal();
                view.showFolder(utf8Of(first.parent_path()), utf8Of(first));
                break;
            }
            case SummaryChoice::RemoveOlderFiles:
                for (const std::string& path : older_) removeFile(path);
                break;
            case SummaryChoice::Ok:
                break;
        }
    }
    void refused(const std::string& message) override { session_.view_.showError(message); }

  private:
    using Clock = std::chrono::steady_clock;
    static constexpr int kSteps = 10000;
    static constexpr auto kTurnInterval = std::chrono::milliseconds(10);

    RunSession& session_;
    std::int64_t total_ = 0;
    Clock::time_point lastTurn_;
    std::string firstFile_;
    std::vector<std::string> older_;
};

void RunSession::start(const std::string& sourceText, std::int64_t recordsPerFile) {
    if (running_) return;
    running_ = true;
    view_.runStarted();
    std::optional<ErrorReport> failure;
    try {
        Host host(*this);
        division_.run(expandHome(sourceText), recordsPerFile, host);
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
    if (quitPending_) view_.closeWindow();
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

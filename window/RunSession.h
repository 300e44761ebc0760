#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Division.h"
#include "PanelOptions.h"
#include "WindowView.h"

namespace splintra::window {

/// The life of the main window's runs, whatever the toolkit: Start, the progress bar, the
/// summary and the user's choice after it, the reports of what went wrong, and the end of the
/// program asked for during a run. The run goes on in the window's own thread; the window stays
/// live through WindowView::processEvents().
class RunSession {
  public:
    explicit RunSession(WindowView& view) : view_(view) {}

    /// Start: divides the log named by `sourceText` (as typed, UTF-8; "~/" stands for the home
    /// folder) into files of at most `recordsPerFile` records, by the options of `panel` when
    /// it is open, beside the log unless the panel names a folder. Returns once the summary or
    /// the report of what stopped the run has been shown; bad options are shown in the "Error"
    /// box before anything is read. Ignored during a run.
    void start(const std::string& sourceText, std::int64_t recordsPerFile,
               const PanelOptions& panel = {});
    /// Preview: plans the same run without writing anything and shows the plan; when the user
    /// chooses Divide there, runs it with the same options.
    void preview(const std::string& sourceText, std::int64_t recordsPerFile,
                 const PanelOptions& panel);

    /// Check: reads the log named by `sourceText` and lists where it breaks the ADIF rules, and
    /// those of the service and the date that `panel` names, when it is open. When
    /// it finds errors, the next Start for the same log asks first whether to divide it anyway.
    /// Ignored during a run.
    void check(const std::string& sourceText, const PanelOptions& panel = {});
    /// True while a run is in progress.
    bool running() const { return running_; }
    /// The run's state, kept from one run to the next.

    /// End, or the close box: true when the window may close now. During a run, false: the run
    /// goes on to its summary, and the window is closed after it.
    bool closeRequested();
    /// A signal, or the end of the user's session: a run in progress stops at its next turn of
    /// the event loop, leaving only complete files and showing no summary, and the window is
    /// closed after it. True when the window may close now.
    bool terminate();

  private:
    class Host;
    /// Runs the division with `options`, reporting what ends it; true when it made files.
    bool run(const std::string& sourceText, const DivisionOptions& options);

    WindowView& view_;
    DivisionRun division_;
    // Runs `work` as a run: the controls locked, the progress shown, End and the close box
    // heard; then reports a failure. Whether it ended as it should, the window staying open.
    bool whileRunning(const std::function<void(Host&)>& work, bool dryRun);

    bool running_ = false;
    bool quitPending_ = false;
    bool cancelPending_ = false;
    // The log the last check read, and its errors.
    std::string checkedPath_;
    std::int64_t checkedErrors_ = 0;
};

}  // namespace splintra::window

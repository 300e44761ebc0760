#pragma once

#include <string>
#include <vector>

#include "Division.h"

namespace splintra::window {

/// What the user chose in the summary box.
enum class SummaryChoice { Ok, OpenFolder, RemoveOlderFiles };

/// What the user answered when asked whether to divide a log with errors.
enum class DivideChoice { Divide, RepairAndDivide, Cancel };

/// One finding of a check, as the list of findings shows it.
struct FindingRow {
    std::string line, column, record, field, text;
    /// The finding as the command-line tool prints it, which a double-click copies.
    std::string report;
    bool error = false;  ///< an error, else a warning
};

/// What the main window shows of a run, whatever the toolkit. Texts and paths are UTF-8.
class WindowView {
  public:
    virtual ~WindowView() = default;

    /// A run begins: until runEnded(), only End, the close box and Info act.
    virtual void runStarted() = 0;
    /// The progress bar, shown, at `position` of `steps`.
    virtual void showProgress(int position, int steps) = 0;
    /// The progress bar is hidden.
    virtual void hideProgress() = 0;
    /// Lets the window handle what is pending: painting, and clicks on what still acts.
    virtual void processEvents() = 0;
    /// The run is over, however it ended: the controls act again and the focus is back where it
    /// was when the run began.
    virtual void runEnded() = 0;

    /// The "Error" box with the error icon and one OK button.
    virtual void showError(const std::string& text) = 0;
    /// The application's error report; `detail`, when not empty, goes below the text.
    virtual void showErrorReport(const std::string& text, const std::string& detail) = 0;
    /// The summary box: OK (the default), Open folder and, when there are `olderFiles` (which
    /// `text` ends by listing, see olderFilesText), Remove older files. Returns the user's
    /// choice.
    virtual SummaryChoice askSummary(const std::string& text, const std::string& caption,
                                     const std::vector<std::string>& olderFiles) = 0;
    /// The preview of a run: a row for each file it would write, and `text` below them
    /// ("ADIF file would be divided for 3 files"). True when the user chose Divide, false for
    /// Close.
    virtual bool showPreview(const std::vector<FileReport>& files, const std::string& text) = 0;
    /// The findings of a check, a row each (the errors first), its first column saying Error or
    /// Warning with the toolkit's icon, with `summary` below them (the counts, and the
    /// findings beyond those listed), Copy all and Close. A double-click on a row copies its
    /// report; Copy all copies every row's and the summary.
    virtual void showFindings(const std::vector<FindingRow>& rows, const std::string& summary) = 0;
    /// `question`, with Yes, Repair and divide, and No (the default).
    virtual DivideChoice askDivideAnyway(const std::string& question) = 0;
    /// The folder in the desktop's file manager, with `firstFile` (a file in it) selected where
    /// the file manager can.
    virtual void showFolder(const std::string& folder, const std::string& firstFile) = 0;
    /// The window closes: asked for during a run, it comes once the run has ended.
    virtual void closeWindow() = 0;
};

}  // namespace splintra::window

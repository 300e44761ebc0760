#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <string>

#include "FormLayout.h"
#include "RunSession.h"
#include "SpinEdit.h"
#include "WindowView.h"

/// The main window on Windows: pick a log, set the records per file, press Start. The same
/// window as the Qt one, from the same logic, made of the system's own controls.
class MainForm : private splintra::window::WindowView {
  public:
    explicit MainForm(HINSTANCE instance);
    ~MainForm() override;
    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;

    HWND handle() const { return window_; }
    // The form's controls, named by their role, each reached by its part; the panel's are shown
    // while optionsButton() is down.
    HWND sourceLabel() const { return windowOf(splintra::window::Part::SourceLabel); }
    HWND sourceBox() const { return windowOf(splintra::window::Part::SourceBox); }
    HWND browseButton() const { return windowOf(splintra::window::Part::Browse); }
    HWND infoButton() const { return windowOf(splintra::window::Part::Info); }
    HWND endButton() const { return windowOf(splintra::window::Part::End); }
    HWND startButton() const { return windowOf(splintra::window::Part::Start); }
    HWND progressBar() const { return windowOf(splintra::window::Part::Progress); }
    HWND recordsLabel() const { return windowOf(splintra::window::Part::RecordsLabel); }
    std::unique_ptr<SpinEdit> numberBox;
    HWND optionsButton() const { return windowOf(splintra::window::Part::OptionsToggle); }
    HWND sizeLabel() const { return windowOf(splintra::window::Part::SizeLabel); }
    HWND sizeBox() const { return windowOf(splintra::window::Part::SizeBox); }
    HWND sizeUnitBox() const { return windowOf(splintra::window::Part::SizeUnit); }
    HWND groupsLabel() const { return windowOf(splintra::window::Part::GroupsLabel); }
    HWND groupsBox() const { return windowOf(splintra::window::Part::GroupsBox); }
    HWND folderLabel() const { return windowOf(splintra::window::Part::FolderLabel); }
    HWND folderBox() const { return windowOf(splintra::window::Part::FolderBox); }
    HWND folderBrowseButton() const { return windowOf(splintra::window::Part::FolderBrowse); }
    HWND repairBox() const { return windowOf(splintra::window::Part::Repair); }
    HWND previewButton() const { return windowOf(splintra::window::Part::Preview); }
    HWND checkButton() const { return windowOf(splintra::window::Part::Check); }
    HWND serviceBox() const { return windowOf(splintra::window::Part::ServiceBox); }
    HWND sinceBox() const { return windowOf(splintra::window::Part::SinceBox); }

    /// Shows the window, centred on the screen.
    void show(int showCommand);
    /// Puts a path (UTF-8) into the source box.
    void setSource(const std::string& path);
    /// Runs the message loop until the window is gone; returns the program's exit code.
    int messageLoop();

    void browseClicked();        ///< Browse
    void infoClicked();          ///< Info
    void endClicked();           ///< End
    void startClicked();         ///< Start: the division run, reported in its boxes
    void optionsToggled();       ///< Options: opens or closes the panel
    void folderBrowseClicked();  ///< the output folder's Browse
    void previewClicked();       ///< Preview
    void checkClicked();         ///< Check

  private:
    static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void formCreated();
    /// Places every control for the window's present DPI, in its font.
    void layOut();
    /// The window of a control of the form; the number box's text for the number box.
    HWND windowOf(splintra::window::Part part) const {
        return parts_[static_cast<std::size_t>(part)];
    }
    /// Handles one message of the loop, as the dialog manager and a focused button would.
    void dispatch(MSG& msg);
    std::string sourceText() const;
    /// The panel as the user left it.
    splintra::window::PanelOptions panelOptions() const;
    /// The client area's height: the panel's too when it is open.
    int clientHeight() const;
    /// Sizes the window to its client area, keeping its top left corner.
    void fitFrame();
    /// Whether the controls that wait for a run's end act.
    void actDuringRun(bool act);
    // Greys the controls whose values do not apply with the panel's choices.
    void greyWhatDoesNotApply();

    // What the window shows of a run.
    void runStarted() override;
    void showProgress(int position, int steps) override;
    void hideProgress() override;
    void processEvents() override;
    void runEnded() override;
    void showError(const std::string& text) override;
    void showErrorReport(const std::string& text, const std::string& detail) override;
    splintra::window::SummaryChoice askSummary(const std::string& text, const std::string& caption,
                                               const std::vector<std::string>& olderFiles) override;
    void showFindings(const std::vector<splintra::window::FindingRow>& rows,
                      const std::string& summary) override;
    splintra::window::DivideChoice askDivideAnyway(const std::string& question) override;
    bool showPreview(const std::vector<splintra::FileReport>& files,
                     const std::string& text) override;
    void showFolder(const std::string& folder, const std::string& firstFile) override;
    void closeWindow() override;

    /// Each control of the form, by its part.
    std::array<HWND, std::size(splintra::window::kFormParts)> parts_{};
    HINSTANCE instance_;
    HWND tips_ = nullptr;  // the tooltips of the controls that have one
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    UINT dpi_ = 96;
    std::wstring lastFileName_;  // the dialog opens on the last accepted name
    HWND focusBeforeStart_ = nullptr;
    bool quitPosted_ = false;
    int exitCode_ = 0;
    splintra::window::RunSession session_{*this};
};

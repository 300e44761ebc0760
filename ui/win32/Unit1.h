#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "RunSession.h"
#include "SpinEdit.h"
#include "WindowView.h"

/// The main window on Windows: pick a log, set the records per file, press Start. The same
/// window as the Qt one, from the same logic, made of the system's own controls.
class TForm1 : private splintra::window::WindowView {
  public:
    explicit TForm1(HINSTANCE instance);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND handle() const { return window_; }
    HWND Edit1 = nullptr;
    HWND Button1 = nullptr;  // Browse
    HWND Button2 = nullptr;  // Info
    HWND Button3 = nullptr;  // End
    HWND Button4 = nullptr;  // Start
    HWND ProgressBar1 = nullptr;
    HWND Label1 = nullptr;
    std::unique_ptr<TSpinEdit> SpinEdit1;
    HWND Label2 = nullptr;
    // The options, in a panel that Button5 opens below the window's controls.
    HWND Button5 = nullptr;  // Options, a toggle
    HWND Label3 = nullptr;
    HWND Edit2 = nullptr;      // Max. file size
    HWND ComboBox1 = nullptr;  // its unit
    HWND Label4 = nullptr;
    HWND ComboBox2 = nullptr;  // Separate files by
    HWND Label5 = nullptr;
    HWND Edit3 = nullptr;      // Output folder
    HWND Button6 = nullptr;    // its Browse
    HWND Button7 = nullptr;    // Preview
    HWND Button8 = nullptr;    // Check
    HWND CheckBox1 = nullptr;  // Repair

    /// Shows the window, centred on the screen.
    void show(int showCommand);
    /// Puts a path (UTF-8) into the source box.
    void setSource(const std::string& path);
    /// Runs the message loop until the window is gone; returns the program's exit code.
    int messageLoop();

    void Button1Click();  ///< Browse
    void Button2Click();  ///< Info
    void Button3Click();  ///< End
    void Button4Click();  ///< Start: the division run, reported in its boxes
    void Button5Click();  ///< Options: opens or closes the panel
    void Button6Click();  ///< the output folder's Browse
    void Button7Click();  ///< Preview
    void Button8Click();  ///< Check

  private:
    static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void FormCreate();
    /// Places every control for the window's present DPI, in its font.
    void layOut();
    /// The window of a control of the form; the number box's text for the number box.
    HWND windowOf(splintra::window::Part part) const;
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

    // What the window shows of a run.
    void runStarted() override;
    void showProgress(int position, int steps) override;
    void hideProgress() override;
    void processEvents() override;
    void runEnded() override;
    void showError(const std::string& text) override;
    void showErrorReport(const std::string& text, const std::string& detail) override;
    splintra::window::SummaryChoice askSummary(const std::string& text, const std::string& caption,
                                               bool offerRemoval) override;
    void showFindings(const std::vector<splintra::window::FindingRow>& rows,
                      const std::string& summary) override;
    bool askYesNo(const std::string& question) override;
    bool showPreview(const std::vector<splintra::FileReport>& files,
                     const std::string& text) override;
    void showFolder(const std::string& folder, const std::string& firstFile) override;
    void closeWindow() override;

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    UINT dpi_ = 96;
    std::wstring lastFileName_;  // the dialog opens on the last accepted name
    HWND focusBeforeStart_ = nullptr;
    bool quitPosted_ = false;
    int exitCode_ = 0;
    splintra::window::RunSession session_{*this};
};

#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "RunSession.h"
#include "SpinEdit.h"
#include "WindowView.h"

/// The state of the source file dialog between two uses.
struct TOpenDialog {
    QStringList Filters;  ///< Qt name filters, first shown first
    int FilterIndex = 1;  ///< 1-based, as shown
    QString FileName;     ///< the last accepted name; the dialog opens on it
};

using splintra::window::SummaryChoice;

/// The window's modal dialogs and its calls out to the desktop. Each defaults to the real one;
/// tests put recorders in their place.
struct TFormDialogs {
    /// "Error" box with the error icon and one OK button that Enter and Esc press.
    std::function<void(QWidget* parent, const QString& text)> error;
    /// Information box with the run's summary, OK (the default button), "Open folder", and,
    /// when `offerRemoval`, "Remove older files".
    std::function<SummaryChoice(QWidget* parent, const QString& text, const QString& caption,
                                bool offerRemoval)>
        summary;
    /// The application's error report for a failure that ended a handler; `detail`, when not
    /// empty, goes below the text: the path and the system's reason.
    std::function<void(QWidget* parent, const QString& text, const QString& detail)> errorReport;
    /// Shows a folder in the desktop's file manager.
    std::function<void(const QString& folder)> openFolder;
    /// "About Splintra..."
    std::function<void(QWidget* parent)> about;
    /// Shows the file dialog; true with dialog.FileName set when a name was accepted.
    std::function<bool(QWidget* parent, TOpenDialog& dialog)> open;
    /// The folder dialog, opening on `start`; the folder chosen, or "" when cancelled.
    std::function<QString(QWidget* parent, const QString& start)> chooseFolder;
    /// The preview: a table of the planned files and `text` below it; true for Divide.
    std::function<bool(QWidget* parent, const std::vector<splintra::FileReport>& files,
                       const QString& text)>
        preview;
    /// The findings of a check: a row each (line, column, record, field, text), `summary`
    /// below them, Copy all and Close; a double-click on a row copies its report.
    std::function<void(QWidget* parent, const std::vector<splintra::window::FindingRow>& rows,
                       const QString& summary)>
        findings;
    /// A question with Yes and No (the default); true for Yes.
    std::function<bool(QWidget* parent, const QString& question)> question;

    static TFormDialogs standard();
};

/// The list of a check's findings, as TFormDialogs::standard() shows it.
std::unique_ptr<QDialog> findingsDialog(QWidget* parent,
                                        const std::vector<splintra::window::FindingRow>& rows,
                                        const QString& summary);

/// The main window: pick a log, set the records per file, press Start.
class TForm1 : public QWidget, private splintra::window::WindowView {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    QLineEdit* Edit1;
    QPushButton* Button1;  // Browse
    QPushButton* Button2;  // Info
    QPushButton* Button3;  // End
    QPushButton* Button4;  // Start
    TOpenDialog OpenDialog1;
    QProgressBar* ProgressBar1;
    QLabel* Label1;
    TSpinEdit* SpinEdit1;
    QLabel* Label2;
    QListWidget* ListBox1;  // never shown; the run keeps the header itself
    // The options, in a panel that Button5 opens below the window's controls.
    QPushButton* Button5;  // Options, a toggle
    QWidget* Panel1;
    QLabel* Label3;
    QLineEdit* Edit2;      // Max. file size
    QComboBox* ComboBox1;  // its unit
    QLabel* Label4;
    QComboBox* ComboBox2;  // Separate files by
    QLabel* Label5;
    QLineEdit* Edit3;      // Output folder
    QPushButton* Button6;  // its Browse
    QPushButton* Button7;  // Preview
    QPushButton* Button8;  // Check
    QCheckBox* CheckBox1;  // Repair

    TFormDialogs dialogs = TFormDialogs::standard();

    /// True while a division run is in progress.
    bool running() const { return session_.running(); }
    /// The run's state, kept from one run to the next.

    void Button1Click();  ///< Browse
    void Button2Click();  ///< Info
    void Button3Click();  ///< End
    void Button4Click();  ///< Start: the division run, reported in its boxes
    void Button5Click();  ///< Options: opens or closes the panel
    void Button6Click();  ///< the output folder's Browse
    void Button7Click();  ///< Preview
    void Button8Click();  ///< Check

    /// Ends the program as a signal asks: a run in progress stops at once, leaving only its
    /// complete files; open dialogs close; then the window closes.
    void quitForSignal();

  protected:
    void FormCreate();
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    /// A file dropped from the file manager becomes the source.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// The widget of a control of the form.
    QWidget* widgetOf(splintra::window::Part part) const;
    /// Lets the controls that wait during a run act, or not.
    void actDuringRun(bool act);
    /// The panel as the user left it.
    splintra::window::PanelOptions panelOptions() const;

    // What the window shows of a run.
    void runStarted() override;
    void showProgress(int position, int steps) override;
    void hideProgress() override;
    void processEvents() override;
    void runEnded() override;
    void showError(const std::string& text) override;
    void showErrorReport(const std::string& text, const std::string& detail) override;
    SummaryChoice askSummary(const std::string& text, const std::string& caption,
                             bool offerRemoval) override;
    bool showPreview(const std::vector<splintra::FileReport>& files,
                     const std::string& text) override;
    void showFindings(const std::vector<splintra::window::FindingRow>& rows,
                      const std::string& summary) override;
    bool askYesNo(const std::string& question) override;
    void showFolder(const std::string& folder, const std::string& firstFile) override;
    void closeWindow() override;

    splintra::window::RunSession session_{*this};
    bool centred_ = false;
    QPointer<QWidget> focusBeforeStart_;
};

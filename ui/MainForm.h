#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "FormLayout.h"
#include "RunSession.h"
#include "SpinEdit.h"
#include "WindowView.h"

/// The state of the source file dialog between two uses.
struct SourceDialog {
    QStringList Filters;  ///< Qt name filters, first shown first
    int FilterIndex = 1;  ///< 1-based, as shown
    QString FileName;     ///< the last accepted name; the dialog opens on it
};

using splintra::window::SummaryChoice;

/// The window's modal dialogs and its calls out to the desktop. Each defaults to the real one;
/// tests put recorders in their place.
struct FormDialogs {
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
    std::function<bool(QWidget* parent, SourceDialog& dialog)> open;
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
    /// A question with Yes, Repair and divide, and No (the default).
    std::function<splintra::window::DivideChoice(QWidget* parent, const QString& question)>
        question;

    static FormDialogs standard();
};

/// The list of a check's findings, as FormDialogs::standard() shows it.
std::unique_ptr<QDialog> findingsDialog(QWidget* parent,
                                        const std::vector<splintra::window::FindingRow>& rows,
                                        const QString& summary);

/// The main window: pick a log, set the records per file, press Start.
class MainForm : public QWidget, private splintra::window::WindowView {
    Q_OBJECT
  public:
    explicit MainForm(QWidget* parent = nullptr);
    ~MainForm() override;

  private:
    using Part = splintra::window::Part;
    /// Every control of the form, made as its kind is, named, placed and captioned as the form
    /// says, by its part.
    std::array<QWidget*, std::size(splintra::window::kFormParts)> madeParts();
    /// The control of `part`, as what it is.
    template <class Control>
    Control* control(Part part) const {
        return static_cast<Control*>(parts_[static_cast<std::size_t>(part)]);
    }

  public:
    SourceDialog openDialog;
    QWidget* const optionsPanel;  ///< below the window's controls; optionsButton opens it

  private:
    const std::array<QWidget*, std::size(splintra::window::kFormParts)> parts_ = madeParts();

  public:
    QLabel* const sourceLabel = control<QLabel>(Part::SourceLabel);
    QLineEdit* const sourceBox = control<QLineEdit>(Part::SourceBox);
    QPushButton* const browseButton = control<QPushButton>(Part::Browse);
    QPushButton* const infoButton = control<QPushButton>(Part::Info);
    QPushButton* const endButton = control<QPushButton>(Part::End);
    QPushButton* const startButton = control<QPushButton>(Part::Start);
    QProgressBar* const progressBar = control<QProgressBar>(Part::Progress);
    QLabel* const recordsLabel = control<QLabel>(Part::RecordsLabel);
    SpinEdit* const numberBox = control<SpinEdit>(Part::NumberBox);
    QPushButton* const optionsButton = control<QPushButton>(Part::OptionsToggle);
    QLabel* const sizeLabel = control<QLabel>(Part::SizeLabel);
    QLineEdit* const sizeBox = control<QLineEdit>(Part::SizeBox);
    QComboBox* const sizeUnitBox = control<QComboBox>(Part::SizeUnit);
    QLabel* const groupsLabel = control<QLabel>(Part::GroupsLabel);
    QComboBox* const groupsBox = control<QComboBox>(Part::GroupsBox);
    QLabel* const folderLabel = control<QLabel>(Part::FolderLabel);
    QLineEdit* const folderBox = control<QLineEdit>(Part::FolderBox);
    QPushButton* const folderBrowseButton = control<QPushButton>(Part::FolderBrowse);
    QCheckBox* const repairBox = control<QCheckBox>(Part::Repair);
    QPushButton* const previewButton = control<QPushButton>(Part::Preview);
    QPushButton* const checkButton = control<QPushButton>(Part::Check);
    QLabel* const serviceLabel = control<QLabel>(Part::ServiceLabel);
    QComboBox* const serviceBox = control<QComboBox>(Part::ServiceBox);
    QLabel* const sinceLabel = control<QLabel>(Part::SinceLabel);
    QLineEdit* const sinceBox = control<QLineEdit>(Part::SinceBox);

    FormDialogs dialogs = FormDialogs::standard();

    /// True while a division run is in progress.
    bool running() const { return session_.running(); }
    /// The run's state, kept from one run to the next.

    void browseClicked();        ///< Browse
    void infoClicked();          ///< Info
    void endClicked();           ///< End
    void startClicked();         ///< Start: the division run, reported in its boxes
    void optionsToggled();       ///< Options: opens or closes the panel
    void folderBrowseClicked();  ///< the output folder's Browse
    void previewClicked();       ///< Preview
    void checkClicked();         ///< Check

    /// Ends the program as a signal asks: a run in progress stops at once, leaving only its
    /// complete files; open dialogs close; then the window closes.
    void quitForSignal();

  protected:
    void formCreated();
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    /// A file dropped from the file manager becomes the source.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// The widget of a control of the form.
    QWidget* widgetOf(Part part) const { return parts_[static_cast<std::size_t>(part)]; }
    /// Lets the controls that wait during a run act, or not.
    void actDuringRun(bool act);
    // Greys the controls whose values do not apply with the panel's choices.
    void greyWhatDoesNotApply();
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
                             const std::vector<std::string>& olderFiles) override;
    bool showPreview(const std::vector<splintra::FileReport>& files,
                     const std::string& text) override;
    void showFindings(const std::vector<splintra::window::FindingRow>& rows,
                      const std::string& summary) override;
    splintra::window::DivideChoice askDivideAnyway(const std::string& question) override;
    void showFolder(const std::string& folder, const std::string& firstFile) override;
    void closeWindow() override;

    splintra::window::RunSession session_{*this};
    bool centred_ = false;
    QPointer<QWidget> focusBeforeStart_;
};

/*
 * Builds the main window from a table of parts and turns what the user does in it into calls on
 * session_. Button clicks collect the source text, the number and the panel's values and hand them
 * on; the methods from runStarted to closeWindow serve the other direction, showing progress,
 * results and questions. Dialogs go through the functions held in dialogs, so the form builds none
 * itself. During a run processEvents lets clicks in, so actDuringRun must first have shut off the
 * parts that have to wait, and runEnded undoes this. Closing passes through closeEvent, where
 * session_ decides.
 */
#include "MainForm.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "NumberBox.h"
#include "WindowTexts.h"

namespace {

// The local file a drag carries, or an empty string.
QString droppedFile(const QMimeData* mime) {
    // Exactly one URL counts: two files dragged together give an empty string, as does a web
    // address.
    if (mime == nullptr || !mime->hasUrls() || mime->urls().size() != 1) return {};
    const QUrl url = mime->urls().constFirst();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// The length is passed along, so text with a null character inside is not cut short there.
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString fromUtf8(const char* text) {
    return QString::fromUtf8(text);
}

// Taking the array by reference lets the compiler supply N, and the headings keep the array's
// order. Callers size their tables with std::size of the same array, so the counts agree.
template <std::size_t N>
QStringList headingsOf(const splintra::window::ListColumn (&columns)[N]) {
    QStringList headings;
    for (const auto& column : columns) headings << fromUtf8(column.heading);
    return headings;
}

// Qt's own file dialog keeps its history in the user's settings; this program keeps none, so
// whatever Qt writes goes into a folder that is removed when the program ends.
void keepQtSettingsPrivate() {
    // The static lives until the program ends, and its destructor deletes the folder. The paths
    // affect QSettings objects made later, so the form's constructor calls this before any of its
    // dialogs can open.
    static QTemporaryDir scratch;
    for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, scratch.path());
}

void messageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                const QString& text, const QString& detail = {}) {
    // With OK as both default and escape button, Return, Esc and the close box end the box the
    // same way.
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setInformativeText(detail);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace

// Fills in the functions, none of which captures anything: what a dialog needs arrives as
// arguments, and an answer goes back as the return value. The dialogs are modal, so the caller
// waits until the user has finished; openFolder instead hands the folder to the desktop.
FormDialogs FormDialogs::standard() {
    FormDialogs d;
    // No parent: the error dialog is centred on the screen rather than on the window.
    d.error = [](QWidget*, const QString& text) {
        messageBox(nullptr, QMessageBox::Critical, fromUtf8(splintra::window::kErrorCaption), text);
    };
    d.summary = [](QWidget* parent, const QString& text, const QString& caption,
                   bool offerRemoval) {
        QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::NoButton, parent);
        QPushButton* ok = box.addButton(QMessageBox::Ok);
        QPushButton* open =
            box.addButton(fromUtf8(splintra::window::kOpenFolderCaption), QMessageBox::ActionRole);
        // Stays null when removal is not offered, which the test after exec() must rule out before
        // comparing.
        QPushButton* remove =
            offerRemoval ? box.addButton(fromUtf8(splintra::window::kRemoveOlderFilesCaption),
                                         QMessageBox::DestructiveRole)
                         : nullptr;
        // Return and Esc answer OK: nothing is removed but by its own button.
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        box.exec();
        if (box.clickedButton() == open) return SummaryChoice::OpenFolder;
        if (remove != nullptr && box.clickedButton() == remove)
            return SummaryChoice::RemoveOlderFiles;
        return SummaryChoice::Ok;
    };
    d.errorReport = [](QWidget* parent, const QString& text, const QString& detail) {
        messageBox(parent, QMessageBox::Critical, QApplication::applicationName(), text, detail);
    };
    d.openFolder = [](const QString& folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    d.about = [](QWidget* parent) {
        messageBox(parent, QMessageBox::Information, fromUtf8(splintra::window::kAboutCaption),
                   fromUtf8(splintra::window::aboutText()));
    };
    d.open = [](QWidget* parent, SourceDialog& dialog) {
        // The desktop's own dialog where its platform theme offers one (GTK, KDE, the portal);
        // elsewhere Qt's, whose history goes nowhere (keepQtSettingsPrivate).
        QFileDialog box(parent);
        box.setAcceptMode(QFileDialog::AcceptOpen);
        box.setFileMode(QFileDialog::AnyFile);  // a typed name that does not exist is accepted
        box.setNameFilters(dialog.Filters);
        // FilterIndex counts from 1, so 1 selects Filters[0]; 0 or a number past the end leaves
        // the choice to Qt.
        if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= dialog.Filters.size())
            box.selectNameFilter(dialog.Filters[dialog.FilterIndex - 1]);
        if (!dialog.FileName.isEmpty()) box.selectFile(dialog.FileName);
        // FileName changes only on acceptance, so a cancelled dialog leaves the caller's earlier
        // name in place.
        if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
        dialog.FileName = box.selectedFiles().constFirst();
        return true;
    };
    // Cancelling gives an empty string, which folderBrowseClicked takes as no change.
    d.chooseFolder = [](QWidget* parent, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, QString(), start);
    };
    d.preview = [](QWidget* parent, const std::vector<splintra::FileReport>& files,
                   const QString& text) {
        // The box lives on the stack and owns the table, label and buttons as its children, so
        // they go with it on return.
        QDialog box(parent);
        box.setWindowTitle(fromUtf8(splintra::window::kPreviewCaption));
        auto* table = new QTableWidget(static_cast<int>(files.size()),
                                       std::size(splintra::window::kPreviewColumns), &box);
        table->setHorizontalHeaderLabels(headingsOf(splintra::window::kPreviewColumns));
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->verticalHeader()->hide();
        for (int row = 0; row < table->rowCount(); ++row) {
            const splintra::FileReport& file = files[static_cast<std::size_t>(row)];
            // Headings and cells are matched by position alone, so this order has to follow
            // kPreviewColumns.
            const QStringList cells = {QFileInfo(fromUtf8(file.path)).fileName(),
                                       QString::number(file.records), QString::number(file.bytes),
                                       fromUtf8(file.firstDate), fromUtf8(file.lastDate)};
            for (int column = 0; column < cells.size(); ++column)
                table->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
        table->resizeColumnsToContents();
        auto* buttons = new QDialogButtonBox(&box);
        QPushButton* divide = buttons->addButton(fromUtf8(splintra::window::kDivideCaption),
                                                 QDialogButtonBox::AcceptRole);
        buttons->addButton(fromUtf8(splintra::window::kCloseCaption), QDialogButtonBox::RejectRole);
        divide->setDefault(true);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
        auto* layout = new QVBoxLayout(&box);
        layout->addWidget(table);
        layout->addWidget(new QLabel(text, &box));
        layout->addWidget(buttons);
        box.resize(560, 320);
        // True means Divide; Close, Esc and the close box give false.
        return box.exec() == QDialog::Accepted;
    };
    // The unique_ptr returned by findingsDialog is a temporary that lives to the end of the
    // statement, so the dialog outlasts exec().
    d.findings = [](QWidget* parent, const std::vector<splintra::window::FindingRow>& rows,
                    const QString& summary) { findingsDialog(parent, rows, summary)->exec(); };
    d.question = [](QWidget* parent, const QString& question) {
        using splintra::window::DivideChoice;
        QMessageBox box(QMessageBox::Question, QApplication::applicationName(), question,
                        QMessageBox::Yes | QMessageBox::No, parent);
        QPushButton* repair = box.addButton(fromUtf8(splintra::window::kRepairAndDivideCaption),
                                            QMessageBox::AcceptRole);
        // Return answers No unless the user has moved to another button, so a division always
        // takes a deliberate choice.
        box.setDefaultButton(QMessageBox::No);
        box.exec();
        // The repair button is no standard button and is compared by pointer. Whatever is neither
        // it nor Yes, Esc included, counts as Cancel.
        if (box.clickedButton() == repair) return DivideChoice::RepairAndDivide;
        return box.clickedButton() == box.button(QMessageBox::Yes) ? DivideChoice::Divide
                                                                   : DivideChoice::Cancel;
    };
    return d;
}

// Builds the dialog without showing it; the caller runs it and owns it through the returned
// pointer. A table row, the entry of rows and the entry of reports with the same index belong
// together. Sorting is not turned on in the table, and doing so would break the copying by row
// number.
std::unique_ptr<QDialog> findingsDialog(QWidget* parent,
                                        const std::vector<splintra::window::FindingRow>& rows,
                                        const QString& summary) {
    auto box = std::make_unique<QDialog>(parent);
    box->setWindowTitle(fromUtf8(splintra::window::kCheckCaption));
    auto* table = new QTableWidget(static_cast<int>(rows.size()),
                                   std::size(splintra::window::kFindingColumns), box.get());
    table->setObjectName(QStringLiteral("Findings"));
    table->setHorizontalHeaderLabels(headingsOf(splintra::window::kFindingColumns));
    const QIcon errorIcon = box->style()->standardIcon(QStyle::SP_MessageBoxCritical);
    const QIcon warningIcon = box->style()->standardIcon(QStyle::SP_MessageBoxWarning);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    QStringList reports;
    for (int row = 0; row < table->rowCount(); ++row) {
        const splintra::window::FindingRow& f = rows[static_cast<std::size_t>(row)];
        // Position decides the column, so this order must stay that of kFindingColumns.
        const QStringList cells = {
            fromUtf8(f.error ? splintra::window::kErrorText : splintra::window::kWarningText),
            fromUtf8(f.line),
            fromUtf8(f.column),
            fromUtf8(f.record),
            fromUtf8(f.field),
            fromUtf8(f.text)};
        for (int column = 0; column < cells.size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(cells[column]));
        table->item(row, 0)->setIcon(f.error ? errorIcon : warningIcon);
        reports << fromUtf8(f.report);
    }
    table->resizeColumnsToContents();
    // The lambda holds its own copy of reports, as the local list is gone by the time a row is
    // double-clicked.
    QObject::connect(table, &QTableWidget::cellDoubleClicked, table, [reports](int row, int) {
        QGuiApplication::clipboard()->setText(reports[row]);
    });
    auto* buttons = new QDialogButtonBox(box.get());
    QPushButton* copyAll = buttons->addButton(fromUtf8(splintra::window::kCopyAllCaption),
                                              QDialogButtonBox::ActionRole);
    QPushButton* close =
        buttons->addButton(fromUtf8(splintra::window::kCloseCaption), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    // Reports "a" and "b" with summary "s" are copied as three lines, each ended by a newline, the
    // last one too. The button has the action role, so the dialog stays open.
    QObject::connect(copyAll, &QPushButton::clicked, copyAll, [reports, summary] {
        QStringList all = reports;
        all << summary;
        QGuiApplication::clipboard()->setText(all.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, box.get(), &QDialog::reject);
    auto* layout = new QVBoxLayout(box.get());
    layout->addWidget(table);
    layout->addWidget(new QLabel(summary, box.get()));
    layout->addWidget(buttons);
    box->resize(720, 360);
    return box;
}

// The size is fixed, and the window flags are listed one by one so that there is no maximise
// button. The optionsPanel must exist before madeParts() runs, since parts in the panel get it as
// their parent. Lists are filled before signals are connected, so filling them does not call
// greyWhatDoesNotApply() on a half-built form.
MainForm::MainForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      optionsPanel(new QWidget(this)) {
    using splintra::window::formOf;
    using splintra::window::Part;
    keepQtSettingsPrivate();
    setObjectName(QStringLiteral("mainForm"));
    setWindowTitle(fromUtf8(splintra::window::kWindowCaption));
    setFixedSize(splintra::window::kFormWidth, splintra::window::kFormHeight);
    QFont font(QStringLiteral("Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);

    optionsPanel->setObjectName(QStringLiteral("optionsPanel"));
    optionsPanel->setGeometry(0, splintra::window::kPanelTop, splintra::window::kFormWidth,
                              splintra::window::kPanelHeight);
    // The label grows when the font makes its text wider than the table's width, but never becomes
    // narrower than that; the height stays as given.
    sourceLabel->adjustSize();
    sourceLabel->resize(std::max(formOf(Part::SourceLabel).width, sourceLabel->width()),
                        formOf(Part::SourceLabel).height);

    // setTabOrder links two widgets at a time, so each part is tied to the one before it, and the
    // first has nothing to be tied to.
    QWidget* previous = nullptr;
    for (const Part part : splintra::window::kTabOrder) {
        if (previous != nullptr) setTabOrder(previous, widgetOf(part));
        previous = widgetOf(part);
    }

    for (const auto& unit : splintra::window::sizeUnits())
        sizeUnitBox->addItem(fromUtf8(unit.label));
    sizeUnitBox->setCurrentIndex(1);  // MB
    for (const auto& choice : splintra::window::groupChoices())
        groupsBox->addItem(fromUtf8(choice.label));
    for (const std::string& service : splintra::window::serviceChoices())
        serviceBox->addItem(fromUtf8(service.c_str()));
    connect(serviceBox, &QComboBox::currentIndexChanged, this, [this] { greyWhatDoesNotApply(); });
    connect(optionsButton, &QPushButton::toggled, this, [this] { optionsToggled(); });
    // Hidden to match the options button, which starts unchecked; optionsToggled() keeps the two
    // in step from then on.
    optionsPanel->hide();

    // Pairs each button with its handler. The init-capture copies the handler into the lambda, as
    // a structured binding cannot be captured directly before C++20.
    for (auto [button, handler] : {std::pair{browseButton, &MainForm::browseClicked},
                                   std::pair{infoButton, &MainForm::infoClicked},
                                   std::pair{endButton, &MainForm::endClicked},
                                   std::pair{startButton, &MainForm::startClicked},
                                   std::pair{folderBrowseButton, &MainForm::folderBrowseClicked},
                                   std::pair{previewButton, &MainForm::previewClicked},
                                   std::pair{checkButton, &MainForm::checkClicked}}) {
        connect(button, &QPushButton::clicked, this,
                [this, handler = handler] { (this->*handler)(); });
    }

    setAcceptDrops(true);
    sourceBox->setAcceptDrops(
        false);  // a file dropped on the box is the source, not text to insert
    // Comes last because it works on the finished widgets.
    formCreated();
}

// Makes one widget per entry of kFormParts and stores it under the numeric value of its Part, not
// under its place in the table. Those values must therefore be distinct and below the number of
// entries: with 20 entries, 0 to 19.
std::array<QWidget*, std::size(splintra::window::kFormParts)> MainForm::madeParts() {
    using splintra::window::ControlKind;
    std::array<QWidget*, std::size(splintra::window::kFormParts)> parts{};
    for (const splintra::window::PartForm& form : splintra::window::kFormParts) {
        QWidget* const parent = form.inPanel ? optionsPanel : this;
        const QString caption = fromUtf8(form.caption);
        // The lines after the switch use this pointer at once, so a new ControlKind needs a case
        // of its own here.
        QWidget* made = nullptr;
        switch (form.kind) {
            case ControlKind::Label:
            case ControlKind::WrappedLabel: {
                auto* label = new QLabel(caption, parent);
                if (form.kind == ControlKind::WrappedLabel) {
                    label->setWordWrap(true);
                    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                }
                made = label;
                break;
            }
            case ControlKind::TextBox:
                made = new QLineEdit(parent);
                break;
            case ControlKind::Button:
            case ControlKind::Toggle: {
                auto* button = new QPushButton(caption, parent);
                button->setCheckable(form.kind == ControlKind::Toggle);
                // A click leaves the focus where it was, so that it can go back there after a
                // run; Return presses it, as Space does.
                button->setFocusPolicy(Qt::TabFocus);
                // Key presses on the button pass through eventFilter() first, which is what makes
                // Return work.
                button->installEventFilter(this);
                made = button;
                break;
            }
            case ControlKind::List:
            case ControlKind::EditableList: {
                auto* list = new QComboBox(parent);
                if (form.kind == ControlKind::EditableList) {
                    list->setEditable(true);
                    // Keeps typed text from being added to the list on Return; panelOptions()
                    // still gets it through currentText().
                    list->setInsertPolicy(QComboBox::NoInsert);
                }
                made = list;
                break;
            }
            case ControlKind::CheckBox:
                made = new QCheckBox(caption, parent);
                break;
            case ControlKind::Progress: {
                auto* bar = new QProgressBar(parent);
                bar->setRange(0, 100);
                bar->setTextVisible(false);
                bar->setFocusPolicy(Qt::NoFocus);
                made = bar;
                break;
            }
            case ControlKind::NumberBox:
                made = new SpinEdit(parent);
                break;
        }
        made->setObjectName(QLatin1String(form.name));
        if (form.tip != nullptr) made->setToolTip(fromUtf8(form.tip));
        made->setGeometry(form.left, form.top, form.width, form.height);
        parts[static_cast<std::size_t>(form.part)] = made;
    }
    return parts;
}

MainForm::~MainForm() = default;

void MainForm::formCreated() {
    sourceBox->setText(QString());
    progressBar->hide();
    numberBox->setText(fromUtf8(splintra::window::number_box::kDefaultText));
}

// Centres the window the first time it is shown; later showings leave it where the user put it.
// With an available area of 1920 by 1040 at 0,0 and a window of 400 by 300, the centres are
// 959,519 and 199,149, so the window moves to 760,370.
void MainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (centred_) return;
    centred_ = true;
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

// Qt delivers a drop only after the drag was accepted, so refusing here also shows the user at
// once that it will not work. dropEvent checks again, as a run may have begun in between.
void MainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!running() && !droppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainForm::dropEvent(QDropEvent* event) {
    const QString file = droppedFile(event->mimeData());
    if (running() || file.isEmpty()) return;
    sourceBox->setText(file);
    event->acceptProposedAction();
}

// Rebuilds the filters on each click so that they do not pile up. A label "Logs" with the pattern
// "*.adi" becomes "Logs (*.adi)"; one that already ends in a bracket is taken as it is. FileName
// is not cleared, so the dialog starts from the last file chosen, and cancelling leaves the source
// box alone.
void MainForm::browseClicked() {
    openDialog.Filters.clear();
    for (const auto& filter : splintra::window::sourceFileFilters()) {
        const QString label = fromUtf8(filter.label);
        // Qt reads the patterns from the label's parentheses.
        openDialog.Filters << (label.endsWith(QLatin1Char(')'))
                                   ? label
                                   : label + QStringLiteral(" (%1)").arg(fromUtf8(filter.pattern)));
    }
    openDialog.FilterIndex = 1;
    if (dialogs.open(this, openDialog)) sourceBox->setText(openDialog.FileName);
}

void MainForm::infoClicked() {
    dialogs.about(this);
}

// Goes through closeEvent(), so End during a run is treated just like the close box.
void MainForm::endClicked() {
    close();
}

// The path goes over as UTF-8, just as typed; the form makes no check of its own.
void MainForm::startClicked() {
    session_.start(sourceBox->text().toStdString(), numberBox->Value(), panelOptions());
}

void MainForm::optionsToggled() {
    using namespace splintra::window;
    const bool open = optionsButton->isChecked();
    optionsPanel->setVisible(open);
    const int height = open ? kFormHeight + kPanelHeight : kFormHeight;
    setFixedSize(kFormWidth, height);
    // The bar sits on the bottom edge and has to follow it: were the form 200 high, the panel 100
    // and the bar 10, it would move from 190 to 290.
    progressBar->move(0, height - formOf(Part::Progress).height);
    numberBox->setPlainTip(open ? fromUtf8(kNoRecordLimitTip) : QString());
    greyWhatDoesNotApply();
}

// Works from the current panel values alone, so repeated calls do no harm. It is needed when the
// service or the panel's visibility changes, and after actDuringRun(true), which enables parts
// without regard to those values.
void MainForm::greyWhatDoesNotApply() {
    using splintra::window::Part;
    const splintra::window::PanelOptions panel = panelOptions();
    for (const Part part : {Part::NumberBox, Part::SizeBox, Part::SizeUnit, Part::GroupsBox})
        widgetOf(part)->setEnabled(splintra::window::applies(part, panel));
}

void MainForm::folderBrowseClicked() {
    const QString folder = dialogs.chooseFolder(this, folderBox->text());
    if (!folder.isEmpty()) folderBox->setText(folder);
}

void MainForm::previewClicked() {
    session_.preview(sourceBox->text().toStdString(), numberBox->Value(), panelOptions());
}

void MainForm::checkClicked() {
    session_.check(sourceBox->text().toStdString(), panelOptions());
}

// Reads the parts marked holds into one string each, whether or not the panel is showing; the
// field open tells the two cases apart. A checked box gives "1", an unchecked one an empty string.
// A part of a kind not handled here would arrive empty. The number travels separately, through
// numberBox->Value().
splintra::window::PanelOptions MainForm::panelOptions() const {
    using splintra::window::ControlKind;
    splintra::window::PanelOptions panel;
    panel.open = optionsButton->isChecked();
    for (const splintra::window::PartForm& form : splintra::window::kFormParts) {
        if (!form.holds) continue;
        QString value;
        if (form.kind == ControlKind::TextBox) value = control<QLineEdit>(form.part)->text();
        if (form.kind == ControlKind::List || form.kind == ControlKind::EditableList)
            value = control<QComboBox>(form.part)->currentText();
        if (form.kind == ControlKind::CheckBox && control<QCheckBox>(form.part)->isChecked())
            value = QStringLiteral("1");
        panel[form.part] = value.toStdString();
    }
    return panel;
}

// Return or Enter on a focused button presses it, as Space does.
bool MainForm::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button != nullptr && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            button->click();
            // True ends the event here, so the button does not handle the same key again.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Closes open modal dialogs first, starting with the active one, since each holds its caller
// inside exec() until it is answered. When terminate() reports that session_ is not idle, the form
// itself is not closed here.
void MainForm::quitForSignal() {
    const bool idle = session_.terminate();
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal == this) break;
        modal->close();
        // A dialog that ignores close() stays the active one; without this test the loop would
        // never end.
        if (QApplication::activeModalWidget() == modal) break;
    }
    if (idle) close();
}

void MainForm::closeEvent(QCloseEvent* event) {
    // A run goes on to its end and shows its summary; the window closes after it.
    if (session_.closeRequested()) {
        event->accept();
    } else {
        // An ignored event keeps the window open. A later closeWindow() comes through here again
        // and puts the question to session_ anew.
        event->ignore();
    }
}

void MainForm::runStarted() {
    // Has to be read before the parts are disabled, since a widget loses the focus when it is
    // disabled.
    focusBeforeStart_ = focusWidget();
    actDuringRun(false);
}

// During a run only End, the close box and Info act.
void MainForm::actDuringRun(bool act) {
    // The table's duringRun decides for each part, so a new part needs no code here. The same pass
    // serves both ways: false when a run starts, true when it ends.
    for (const splintra::window::PartForm& part : splintra::window::kFormParts) {
        QWidget* widget = widgetOf(part.part);
        switch (part.duringRun) {
            case splintra::window::DuringRun::Acts:
                break;
            case splintra::window::DuringRun::ReadOnly:
                // The cast gives null for a widget that is no line edit; numberBox is addressed
                // through its own type.
                if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setReadOnly(!act);
                if (widget == numberBox) numberBox->setReadOnly(!act);
                break;
            case splintra::window::DuringRun::Waits:
                widget->setEnabled(act);
                break;
        }
    }
}

void MainForm::showProgress(int position, int steps) {
    // The range must come first, as QProgressBar ignores a value outside it: with the bar still at
    // 0 to 100, position 300 of 500 would have no effect.
    progressBar->setRange(0, steps);
    progressBar->setValue(position);
    progressBar->show();
}

void MainForm::hideProgress() {
    progressBar->hide();
}

// Lets clicks and repaints through in the middle of a run. Handlers can therefore start before the
// run has ended, which is why the parts that must not act are disabled beforehand.
void MainForm::processEvents() {
    QCoreApplication::processEvents();
}

// The order matters: actDuringRun(true) enables the parts that waited, greyWhatDoesNotApply() then
// disables those the panel rules out, and the focus goes back last, since a disabled widget cannot
// take it. If nothing in the window had the focus before the run, nothing is restored.
void MainForm::runEnded() {
    actDuringRun(true);
    greyWhatDoesNotApply();
    if (focusBeforeStart_) focusBeforeStart_->setFocus(Qt::OtherFocusReason);
}

void MainForm::showError(const std::string& text) {
    dialogs.error(this, fromUtf8(text));
}

void MainForm::showErrorReport(const std::string& text, const std::string& detail) {
    dialogs.errorReport(this, fromUtf8(text), fromUtf8(detail));
}

// What counts here is whether olderFiles is empty, which decides if the removal button appears. No
// file is removed in this method; the choice goes back to the caller.
SummaryChoice MainForm::askSummary(const std::string& text, const std::string& caption,
                                   const std::vector<std::string>& olderFiles) {
    return dialogs.summary(this, fromUtf8(text), fromUtf8(caption), !olderFiles.empty());
}

bool MainForm::showPreview(const std::vector<splintra::FileReport>& files,
                           const std::string& text) {
    return dialogs.preview(this, files, fromUtf8(text));
}

void MainForm::showFindings(const std::vector<splintra::window::FindingRow>& rows,
                            const std::string& summary) {
    dialogs.findings(this, rows, fromUtf8(summary));
}

splintra::window::DivideChoice MainForm::askDivideAnyway(const std::string& question) {
    return dialogs.question(this, fromUtf8(question));
}

// The second text is not used: the folder is opened without any file being picked out in it.
void MainForm::showFolder(const std::string& folder, const std::string&) {
    dialogs.openFolder(fromUtf8(folder));
}

// Asks for closing and does not force it, as closeEvent() can still refuse.
void MainForm::closeWindow() {
    close();
}

/*
 * Builds the main window and its dialogs and connects them to the run session. The button handlers
 * read the controls and pass their values to session_, while the view methods near the end turn a
 * run's reports and questions into changes of the controls or into dialogs. Every dialog goes
 * through a replaceable function in dialogs, whose standard set is made here. The table kFormParts
 * gives each part its place, its caption and its behaviour during a run, and widgetOf links a part
 * to its control.
 */
#include "Unit1.h"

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
    // Exactly one address is taken: a drag of two files gives an empty string, as does a web
    // address, and both callers treat that as nothing to drop.
    if (mime == nullptr || !mime->hasUrls() || mime->urls().size() != 1) return {};
    const QUrl url = mime->urls().constFirst();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QString fromUtf8(const std::string& text) {
    // The length is passed along, so a null character inside the text does not cut it short.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString fromUtf8(const char* text) {
    return QString::fromUtf8(text);
}

template <std::size_t N>
QStringList headingsOf(const splintra::window::ListColumn (&columns)[N]) {
    QStringList headings;
    for (const auto& column : columns) headings << fromUtf8(column.heading);
    return headings;
}

// Qt's own file dialog keeps its history in the user's settings; this program keeps none, so
// whatever Qt writes goes into a folder that is removed when the program ends.
void keepQtSettingsPrivate() {
    static QTemporaryDir scratch;
    // setPath has no effect on QSettings objects that already exist, so this has to run before the
    // first file dialog is made.
    for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, scratch.path());
}

void messageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                const QString& text, const QString& detail = {}) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setInformativeText(detail);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace

// The functions capture nothing and get the parent with each call, so one set serves any window
// and each can be replaced on its own.
TFormDialogs TFormDialogs::standard() {
    TFormDialogs d;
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
        QPushButton* remove =
            offerRemoval ? box.addButton(fromUtf8(splintra::window::kRemoveOlderFilesCaption),
                                         QMessageBox::DestructiveRole)
                         : nullptr;
        // Return and Esc answer OK: nothing is removed but by its own button.
        box.setDefaultButton(ok);
        // Closing the box from code, as quitForSignal does, counts as pressing the escape button,
        // so that also ends in Ok.
        box.setEscapeButton(ok);
        box.exec();
        if (box.clickedButton() == open) return SummaryChoice::OpenFolder;
        // The null test comes first so that a missing button can never match a null clickedButton
        // and be taken for a wish to remove files.
        if (remove != nullptr && box.clickedButton() == remove)
            return SummaryChoice::RemoveOlderFiles;
        return SummaryChoice::Ok;
    };
    d.errorReport = [](QWidget* parent, const QString& text, const QString& detail) {
        messageBox(parent, QMessageBox::Critical, QApplication::applicationName(), text, detail);
    };
    d.openFolder = [](const QString& folder) {
        // fromLocalFile escapes characters such as # and %, which would otherwise be read as parts
        // of a URL.
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    d.about = [](QWidget* parent) {
        messageBox(parent, QMessageBox::Information, fromUtf8(splintra::window::kAboutCaption),
                   fromUtf8(splintra::window::aboutText()));
    };
    d.open = [](QWidget* parent, TOpenDialog& dialog) {
        // The desktop's own dialog where its platform theme offers one (GTK, KDE, the portal);
        // elsewhere Qt's, whose history goes nowhere (keepQtSettingsPrivate).
        QFileDialog box(parent);
        box.setAcceptMode(QFileDialog::AcceptOpen);
        box.setFileMode(QFileDialog::AnyFile);  // a typed name that does not exist is accepted
        box.setNameFilters(dialog.Filters);
        // The index is 1-based while the list counts from 0: with three filters, 1 to 3 select
        // entries 0 to 2, and 0 or 4 leaves the dialog's own choice.
        if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= dialog.Filters.size())
            box.selectNameFilter(dialog.Filters[dialog.FilterIndex - 1]);
        if (!dialog.FileName.isEmpty()) box.selectFile(dialog.FileName);
        // A cancelled dialog leaves dialog.FileName as it was, so the next one opens on the last
        // accepted name.
        if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
        dialog.FileName = box.selectedFiles().constFirst();
        return true;
    };
    d.chooseFolder = [](QWidget* parent, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, QString(), start);
    };
    d.preview = [](QWidget* parent, const std::vector<splintra::FileReport>& files,
                   const QString& text) {
        // The dialog lives on the stack and owns the widgets made below with it as parent; they go
        // with it when the function returns.
        QDialog box(parent);
        box.setWindowTitle(fromUtf8(splintra::window::kPreviewCaption));
        auto* table = new QTableWidget(static_cast<int>(files.size()),
                                       std::size(splintra::window::kPreviewColumns), &box);
        table->setHorizontalHeaderLabels(headingsOf(splintra::window::kPreviewColumns));
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->verticalHeader()->hide();
        for (int row = 0; row < table->rowCount(); ++row) {
            const splintra::FileReport& file = files[static_cast<std::size_t>(row)];
            // The cells follow the order of the headings in kPreviewColumns, so the two must be
            // changed together. Only the file name is shown, without its folder.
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
        // Divide alone leads to Accepted; Close, Esc and closing the window all reject, and the
        // function then returns false.
        QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
        auto* layout = new QVBoxLayout(&box);
        layout->addWidget(table);
        layout->addWidget(new QLabel(text, &box));
        layout->addWidget(buttons);
        box.resize(560, 320);
        return box.exec() == QDialog::Accepted;
    };
    // The temporary unique_ptr lasts to the end of the full expression, so the dialog exists until
    // exec returns and is then deleted.
    d.findings = [](QWidget* parent, const std::vector<splintra::window::FindingRow>& rows,
                    const QString& summary) { findingsDialog(parent, rows, summary)->exec(); };
    d.question = [](QWidget* parent, const QString& question) {
        return QMessageBox::question(parent, QApplication::applicationName(), question,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    return d;
}

// Builds the dialog without showing it and hands it to the caller, who decides whether to run it.
// The table's object name lets it be found among the dialog's children.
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
    // A double-click would by default start editing a cell; with editing off it is free to copy
    // the row's report.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    // Entry n is the report of row n. The double-click handler relies on this, so the table must
    // not be made sortable without another way to find a row's report.
    QStringList reports;
    for (int row = 0; row < table->rowCount(); ++row) {
        const splintra::window::FindingRow& f = rows[static_cast<std::size_t>(row)];
        const QStringList cells = {
            fromUtf8(f.error ? splintra::window::kErrorText : splintra::window::kWarningText),
            fromUtf8(f.line),
            fromUtf8(f.column),
            fromUtf8(f.record),
            fromUtf8(f.field),
            fromUtf8(f.text)};
        for (int column = 0; column < cells.size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(cells[column]));
        // The item exists only after the loop above has set it; before that, item would return
        // null.
        table->item(row, 0)->setIcon(f.error ? errorIcon : warningIcon);
        reports << fromUtf8(f.report);
    }
    table->resizeColumnsToContents();
    // The reports are captured by value because the handler runs long after this function has
    // returned.
    QObject::connect(table, &QTableWidget::cellDoubleClicked, table, [reports](int row, int) {
        QGuiApplication::clipboard()->setText(reports[row]);
    });
    auto* buttons = new QDialogButtonBox(box.get());
    // ActionRole triggers neither accepted nor rejected, so the dialog stays open after copying.
    QPushButton* copyAll = buttons->addButton(fromUtf8(splintra::window::kCopyAllCaption),
                                              QDialogButtonBox::ActionRole);
    QPushButton* close =
        buttons->addButton(fromUtf8(splintra::window::kCloseCaption), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    QObject::connect(copyAll, &QPushButton::clicked, copyAll, [reports, summary] {
        // The summary goes last and the text ends with a newline: two findings give the first
        // report, the second report and the summary, each followed by a line break.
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

// Makes the controls, then names, places, fills and connects them. Members are initialised in the
// order of their declaration, not of this list, so Panel1 has to be declared before the controls
// that take it as parent. The window flags leave out the maximise button, which has no use on a
// window of fixed size.
TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      Edit1(new QLineEdit(this)),
      Button1(new QPushButton(this)),
      Button2(new QPushButton(this)),
      Button3(new QPushButton(this)),
      Button4(new QPushButton(this)),
      ProgressBar1(new QProgressBar(this)),
      Label1(new QLabel(this)),
      SpinEdit1(new TSpinEdit(this)),
      Label2(new QLabel(this)),
      ListBox1(new QListWidget(this)),
      Button5(new QPushButton(this)),
      Panel1(new QWidget(this)),
      Label3(new QLabel(Panel1)),
      Edit2(new QLineEdit(Panel1)),
      ComboBox1(new QComboBox(Panel1)),
      Label4(new QLabel(Panel1)),
      ComboBox2(new QComboBox(Panel1)),
      Label5(new QLabel(Panel1)),
      Edit3(new QLineEdit(Panel1)),
      Button6(new QPushButton(Panel1)),
      Button7(new QPushButton(Panel1)),
      Button8(new QPushButton(Panel1)),
      CheckBox1(new QCheckBox(Panel1)) {
    using splintra::window::formOf;
    using splintra::window::Part;
    keepQtSettingsPrivate();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(fromUtf8(splintra::window::kWindowCaption));
    setFixedSize(splintra::window::kFormWidth, splintra::window::kFormHeight);
    QFont font(QStringLiteral("Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    // The child widgets inherit this font, and it must be set before Label1 is measured below,
    // since the label's width depends on it.
    setFont(font);

    // The form's controls, each named as in the form's design.
    const std::pair<QWidget*, const char*> names[] = {{Label1, "Label1"},
                                                      {Edit1, "Edit1"},
                                                      {Button1, "Button1"},
                                                      {Button2, "Button2"},
                                                      {Button3, "Button3"},
                                                      {Button4, "Button4"},
                                                      {ProgressBar1, "ProgressBar1"},
                                                      {Label2, "Label2"},
                                                      {SpinEdit1, "SpinEdit1"},
                                                      {Button5, "Button5"},
                                                      {Label3, "Label3"},
                                                      {Edit2, "Edit2"},
                                                      {ComboBox1, "ComboBox1"},
                                                      {Label4, "Label4"},
                                                      {ComboBox2, "ComboBox2"},
                                                      {Label5, "Label5"},
                                                      {Edit3, "Edit3"},
                                                      {Button6, "Button6"},
                                                      {CheckBox1, "CheckBox1"},
                                                      {Button7, "Button7"},
                                                      {Button8, "Button8"},
                                                      {ListBox1, "ListBox1"},
                                                      {Panel1, "Panel1"}};
    for (const auto& [widget, name] : names) widget->setObjectName(QLatin1String(name));
    // Positions count from the corner of a widget's parent, so those of the controls in Panel1 are
    // relative to the panel, not to the window.
    for (const splintra::window::PartForm& part : splintra::window::kFormParts) {
        QWidget* widget = widgetOf(part.part);
        widget->setGeometry(part.left, part.top, part.width, part.height);
        const QString caption = fromUtf8(part.caption);
        if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(caption);
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(caption);
    }
    // ListBox1 and Panel1 belong to no Part in widgetOf, so the loop above does not place them.
    ListBox1->setGeometry(104, 56, 89, 49);
    Panel1->setGeometry(0, splintra::window::kPanelTop, splintra::window::kFormWidth,
                        splintra::window::kPanelHeight);
    Label1->adjustSize();
    // The label never gets narrower than its design width, but grows with its caption: at a design
    // width of 100, a caption 130 wide gives 130 and one 80 wide leaves 100.
    Label1->resize(std::max(formOf(Part::SourceLabel).width, Label1->width()),
                   formOf(Part::SourceLabel).height);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ListBox1->setVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);

    QWidget* previous = nullptr;
    // Each call places one widget right after another, so the pairs must be linked from first to
    // last; the first part has no predecessor and is only remembered.
    for (const Part part : splintra::window::kTabOrder) {
        if (previous != nullptr) setTabOrder(previous, widgetOf(part));
        previous = widgetOf(part);
    }
    setTabOrder(previous, ListBox1);
    ProgressBar1->setFocusPolicy(Qt::NoFocus);

    // panelOptions passes on the index of the chosen unit, so the entries must stay in the order
    // of sizeUnits().
    for (const auto& unit : splintra::window::sizeUnits()) ComboBox1->addItem(fromUtf8(unit.label));
    ComboBox1->setCurrentIndex(1);  // MB
    // The user may type a choice of their own; panelOptions therefore passes on the text and not
    // an index.
    ComboBox2->setEditable(true);
    for (const auto& choice : splintra::window::groupChoices())
        ComboBox2->addItem(fromUtf8(choice.label));
    // Without this, Enter in the box would add the typed text to the list.
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    Button5->setCheckable(true);
    // toggled also fires when code changes the checked state, so the panel follows the button
    // however it was switched.
    connect(Button5, &QPushButton::toggled, this, [this] { Button5Click(); });
    Button5->setFocusPolicy(Qt::TabFocus);
    Button5->installEventFilter(this);  // Return toggles it, as Space does
    Panel1->hide();

    for (auto [button, handler] :
         {std::pair{Button1, &TForm1::Button1Click}, std::pair{Button2, &TForm1::Button2Click},
          std::pair{Button3, &TForm1::Button3Click}, std::pair{Button4, &TForm1::Button4Click},
          std::pair{Button6, &TForm1::Button6Click}, std::pair{Button7, &TForm1::Button7Click},
          std::pair{Button8, &TForm1::Button8Click}}) {
        // The handler is copied into the lambda because the loop variable is gone by the time of a
        // click. The lambda also drops the checked flag that clicked carries.
        connect(button, &QPushButton::clicked, this,
                [this, handler = handler] { (this->*handler)(); });
        // A click leaves the focus where it was, so that it can go back there after a run.
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(this);
    }

    setAcceptDrops(true);
    Edit1->setAcceptDrops(false);  // a file dropped on the box is the source, not text to insert
    Edit1->setText(QStringLiteral("Edit1"));  // the design text, replaced by FormCreate
    // Runs last, because it replaces the text set above and needs the controls to exist.
    FormCreate();
}

// Gives the control of a part, or null for a value outside the cases. The loops over kFormParts
// use the result unchecked, so a part added to that table needs a case here as well.
QWidget* TForm1::widgetOf(splintra::window::Part part) const {
    using splintra::window::Part;
    switch (part) {
        case Part::SourceLabel:
            return Label1;
        case Part::SourceBox:
            return Edit1;
        case Part::Browse:
            return Button1;
        case Part::Info:
            return Button2;
        case Part::End:
            return Button3;
        case Part::Start:
            return Button4;
        case Part::Progress:
            return ProgressBar1;
        case Part::RecordsLabel:
            return Label2;
        case Part::NumberBox:
            return SpinEdit1;
        case Part::OptionsToggle:
            return Button5;
        case Part::SizeLabel:
            return Label3;
        case Part::SizeBox:
            return Edit2;
        case Part::SizeUnit:
            return ComboBox1;
        case Part::GroupsLabel:
            return Label4;
        case Part::GroupsBox:
            return ComboBox2;
        case Part::FolderLabel:
            return Label5;
        case Part::FolderBox:
            return Edit3;
        case Part::FolderBrowse:
            return Button6;
        case Part::Repair:
            return CheckBox1;
        case Part::Preview:
            return Button7;
        case Part::Check:
            return Button8;
    }
    return nullptr;
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    Edit1->setText(QString());
    ProgressBar1->hide();
    SpinEdit1->setText(fromUtf8(splintra::window::number_box::kDefaultText));
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing centres the window; later ones leave it where the user put it.
    if (centred_) return;
    centred_ = true;
    // The window's own centre is subtracted to get its top left corner: a free area of 1920 by
    // 1080 has its centre at 959, 539, and a window of 300 by 200 at 149, 99, so it moves to 810,
    // 440.
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    // A drag that is not accepted here never leads to a dropEvent.
    if (!running() && !droppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QString file = droppedFile(event->mimeData());
    // Checked again because a run lets events through in processEvents, so the state at the drop
    // need not be that at the drag's entry.
    if (running() || file.isEmpty()) return;
    Edit1->setText(file);
    event->acceptProposedAction();
}

void TForm1::Button1Click() {
    // The list is kept in OpenDialog1 between uses, so without clearing it the filters would pile
    // up with each click.
    OpenDialog1.Filters.clear();
    for (const auto& filter : splintra::window::sourceFileFilters()) {
        // A label "Logs" with the pattern "*.log" becomes "Logs (*.log)"; a label that already
        // ends in a parenthesis is taken as it is.
        const QString label = fromUtf8(filter.label);
        // Qt reads the patterns from the label's parentheses.
        OpenDialog1.Filters << (label.endsWith(QLatin1Char(')'))
                                    ? label
                                    : label +
                                          QStringLiteral(" (%1)").arg(fromUtf8(filter.pattern)));
    }
    OpenDialog1.FilterIndex = 1;
    if (dialogs.open(this, OpenDialog1)) Edit1->setText(OpenDialog1.FileName);
}

void TForm1::Button2Click() {
    dialogs.about(this);
}

void TForm1::Button3Click() {
    // Goes through closeEvent, so this button and the window's close box follow the same rule
    // during a run.
    close();
}

void TForm1::Button4Click() {
    session_.start(Edit1->text().toStdString(), SpinEdit1->Value(), panelOptions());
}

// Fits the window to the panel's state. The size is fixed, so both limits have to be set anew; a
// plain resize would have no effect.
void TForm1::Button5Click() {
    using namespace splintra::window;
    const bool open = Button5->isChecked();
    Panel1->setVisible(open);
    const int height = open ? kFormHeight + kPanelHeight : kFormHeight;
    setFixedSize(kFormWidth, height);
    // Keeps the bar at the bottom edge: with a form 150 high, a panel of 100 and a bar of 10, its
    // top is at 240 when open and 140 when closed.
    ProgressBar1->move(0, height - formOf(Part::Progress).height);
    SpinEdit1->setPlainTip(open ? fromUtf8(kNoRecordLimitTip) : QString());
}

void TForm1::Button6Click() {
    const QString folder = dialogs.chooseFolder(this, Edit3->text());
    // An empty answer means the dialog was cancelled, and the folder already entered stays.
    if (!folder.isEmpty()) Edit3->setText(folder);
}

void TForm1::Button7Click() {
    session_.preview(Edit1->text().toStdString(), SpinEdit1->Value(), panelOptions());
}

void TForm1::Button8Click() {
    // A check takes the source alone; neither the number nor the panel's settings go with it.
    session_.check(Edit1->text().toStdString());
}

splintra::window::PanelOptions TForm1::panelOptions() const {
    // The values are matched to the fields by position, so their order must follow the declaration
    // of PanelOptions. The first tells whether the panel is open; the others are passed on even
    // when it is closed.
    return {Button5->isChecked(),        Edit2->text().toStdString(),
            ComboBox1->currentIndex(),   ComboBox2->currentText().toStdString(),
            Edit3->text().toStdString(), CheckBox1->isChecked()};
}

// Return or Enter on a focused button presses it, as Space does.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Watched objects other than push buttons give null here and keep their usual handling.
    // click() does nothing on a disabled button and switches a checkable one, so Button5 toggles.
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button != nullptr && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            button->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::quitForSignal() {
    // The session is told before the dialogs close, so whatever was waiting on a dialog goes on
    // with the run already told to end.
    const bool idle = session_.terminate();
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal == this) break;
        modal->close();
        // A dialog that refuses to close would still be the active one, and the loop would never
        // end.
        if (QApplication::activeModalWidget() == modal) break;
    }
    // When terminate returns false the window stays open here, and closing it is left to a later
    // call such as closeWindow.
    if (idle) close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A run goes on to its end and shows its summary; the window closes after it.
    if (session_.closeRequested()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm1::runStarted() {
    // Must come before the controls are disabled, because disabling the focused widget moves the
    // focus away.
    focusBeforeStart_ = focusWidget();
    actDuringRun(false);
}

// During a run only End, the close box and Info act.
void TForm1::actDuringRun(bool act) {
    for (const splintra::window::PartForm& part : splintra::window::kFormParts) {
        QWidget* widget = widgetOf(part.part);
        switch (part.duringRun) {
            case splintra::window::DuringRun::Acts:
                break;
            case splintra::window::DuringRun::ReadOnly:
                // Read-only rather than disabled, so the text can still be selected and copied
                // during a run.
                if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setReadOnly(!act);
                // A spin box is not a QLineEdit, so the cast above gives null for it and it needs
                // a line of its own.
                if (widget == SpinEdit1) SpinEdit1->setReadOnly(!act);
                break;
            case splintra::window::DuringRun::Waits:
                widget->setEnabled(act);
                break;
        }
    }
}

void TForm1::showProgress(int position, int steps) {
    // The range comes first because setValue ignores a value outside it: with the range still 0 to
    // 100, position 150 of 200 would be lost. With steps at 0, Qt shows a busy indicator instead.
    ProgressBar1->setRange(0, steps);
    ProgressBar1->setValue(position);
    ProgressBar1->show();
}

void TForm1::hideProgress() {
    ProgressBar1->hide();
}

void TForm1::processEvents() {
    // The class name is needed, since the bare name would call this method again without end.
    // Clicks and keys arrive here in the middle of a run, which is why actDuringRun holds controls
    // back.
    QCoreApplication::processEvents();
}

void TForm1::runEnded() {
    // The controls are enabled first, as a disabled widget cannot take the focus back.
    actDuringRun(true);
    if (focusBeforeStart_) focusBeforeStart_->setFocus(Qt::OtherFocusReason);
}

void TForm1::showError(const std::string& text) {
    dialogs.error(this, fromUtf8(text));
}

void TForm1::showErrorReport(const std::string& text, const std::string& detail) {
    dialogs.errorReport(this, fromUtf8(text), fromUtf8(detail));
}

SummaryChoice TForm1::askSummary(const std::string& text, const std::string& caption,
                                 bool offerRemoval) {
    return dialogs.summary(this, fromUtf8(text), fromUtf8(caption), offerRemoval);
}

bool TForm1::showPreview(const std::vector<splintra::FileReport>& files, const std::string& text) {
    return dialogs.preview(this, files, fromUtf8(text));
}

void TForm1::showFindings(const std::vector<splintra::window::FindingRow>& rows,
                          const std::string& summary) {
    dialogs.findings(this, rows, fromUtf8(summary));
}

bool TForm1::askYesNo(const std::string& question) {
    return dialogs.question(this, fromUtf8(question));
}

// Only the folder is opened; the name of the first file is not used.
void TForm1::showFolder(const std::string& folder, const std::string&) {
    dialogs.openFolder(fromUtf8(folder));
}

void TForm1::closeWindow() {
    // This raises a closeEvent too, so the window goes only if session_.closeRequested() then
    // returns true.
    close();
}

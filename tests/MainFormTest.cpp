// The main window, driven through its real widgets on the offscreen platform.

#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>
#include <map>

#include "MainForm.h"
#include "PosixSupport.h"
#include "ServiceLogs.h"
#include "TerminationWatcher.h"
#include "TestSupport.h"

using splintra::test::readFile;
using splintra::test::ScopedTempDir;
using splintra::test::writeFile;

namespace {

// The header runs through the line end after <EOH>, 17 bytes in all. The division repeats these
// bytes at the top of each output file, so expected contents below are written as kHeader plus a
// slice of the records.
const std::string kHeader = "Test log\r\n<EOH>\r\n";

// Each record is 20 bytes: "<CALL:4>" is 8, the value such as "Q001" 4, the blank 1, "<EOR>" 5 and
// CR LF 2. Callers cut expected output by multiples of 20, so a change to the text here must keep
// their offsets in step.
std::string records(int count) {
    std::string text;
    // Adding 1000 and dropping the first digit pads the number to three digits: 7 gives "1007",
    // then "007". Counts above 999 repeat values (3000 gives "4000", then "000"), but the value
    // stays four bytes long, as CALL:4 declares, up to i = 8999.
    for (int i = 1; i <= count; ++i)
        text += "<CALL:4>Q" + std::to_string(1000 + i).substr(1) + " <EOR>\r\n";
    return text;
}

/// Calls `handle` with the modal widget once one is up (within five seconds).
void whenModal(std::function<void(QWidget*)> handle) {
    // A modal box blocks its caller in a nested event loop, so nothing after the click that opens
    // it can run until it closes. The timer fires inside that nested loop, which is why whenModal
    // must be called before the click.
    auto* timer = new QTimer;
    auto* waited = new QElapsedTimer;
    waited->start();
    QObject::connect(timer, &QTimer::timeout, [timer, waited, handle] {
        QWidget* modal = QApplication::activeModalWidget();
        // While nothing modal is up, the timer keeps polling. After five seconds the handler runs
        // with a null pointer, which the callers' qobject_cast and QVERIFY turn into a test
        // failure instead of an endless wait.
        if (modal == nullptr && waited->elapsed() < 5000) return;
        // Stopped before the handler runs, since the handler may itself spin the event loop
        // (QTRY_COMPARE does) and would otherwise be entered a second time.
        timer->stop();
        // Deleted later, not here: this lambda is running from the timer's own timeout signal.
        timer->deleteLater();
        delete waited;
        handle(modal);
    });
    timer->start(10);
}

/// Records what the window's dialogs were asked to show, and answers the summary box.
struct Recorder {
    // One entry is added per dialog shown, so the list sizes count the dialogs over the whole
    // test, across several runs in the same window.
    QStringList errors, information, reports, details, openedFolders;
    QList<bool> removalOffered;
    int abouts = 0;
    // The answers default to the choice that does least: the summary is just closed, the file
    // dialog and the question are cancelled, and the preview does not divide. A test changes the
    // one it is about.
    SummaryChoice choice = SummaryChoice::Ok;
    std::function<bool(SourceDialog&)> open = [](SourceDialog&) { return false; };
    QList<std::vector<splintra::FileReport>> previews;
    QStringList previewTexts;
    bool divide = false;  // the preview's answer
    QList<std::vector<splintra::window::FindingRow>> findings;
    QStringList findingSummaries, questions;
    // The answer to a question.
    splintra::window::DivideChoice answer = splintra::window::DivideChoice::Cancel;
    // Called while the summary would be on the screen, so a test can look at the window, or change
    // it, at that very moment.
    std::function<void()> onInformation = [] {};

    // Replaces the window's dialog functions with ones that note their arguments and return at
    // once, so a click on a button comes back without a nested event loop. The functions hold a
    // pointer to this recorder, which therefore has to be alive and in place whenever the window
    // opens a dialog.
    void attach(MainForm& form) {
        form.dialogs.error = [this](QWidget*, const QString& text) { errors << text; };
        form.dialogs.summary = [this](QWidget*, const QString& text, const QString& caption,
                                      bool offerRemoval) {
            information << caption + ": " + text;
            removalOffered << offerRemoval;
            // Runs before the choice is returned, so the hook sees the window as it is before the
            // answer is acted on; a choice set in the hook would still count for this summary.
            onInformation();
            return choice;
        };
        form.dialogs.errorReport = [this](QWidget*, const QString& text, const QString& detail) {
            reports << text;
            details << detail;
        };
        form.dialogs.openFolder = [this](const QString& folder) { openedFolders << folder; };
        form.dialogs.about = [this](QWidget*) { ++abouts; };
        // The dialog's data is passed by reference: a test's function can write a FileName into it
        // and return true, as a user picking a file would.
        form.dialogs.open = [this](QWidget*, SourceDialog& d) { return open(d); };
        form.dialogs.preview = [this](QWidget*, const std::vector<splintra::FileReport>& files,
                                      const QString& text) {
            previews << files;
            previewTexts << text;
            return divide;
        };
        form.dialogs.findings = [this](QWidget*,
                                       const std::vector<splintra::window::FindingRow>& rows,
                                       const QString& summary) {
            findings << rows;
            findingSummaries << summary;
        };
        form.dialogs.question = [this](QWidget*, const QString& question) {
            questions << question;
            return answer;
        };
    }
};

// Takes the bytes as UTF-8, which is what QString::fromStdString does.
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

/// A real log copied into a folder of its own, named in a fresh window's source box.
struct SampleInWindow {
    explicit SampleInWindow(const std::filesystem::path& log) : name(log.filename().string()) {
        std::filesystem::copy_file(log, dir.file(name));
        rec.attach(form);
        form.sourceBox->setText(qs(dir.file(name)));
    }
    // Declared first and so destroyed last: the folder outlasts the window that names a file in
    // it. The constructor's body needs all four members, and they are built by then, whatever the
    // order.
    ScopedTempDir dir;
    const std::string name;
    MainForm form;
    Recorder rec;
};

/// Every file under `folder`, by its path there, with its bytes.
std::map<std::string, std::string> tree(const std::string& folder) {
    // Keyed by the path relative to the folder, so the trees of two different temporary folders
    // compare equal when they hold the same names with the same bytes. Folders themselves leave no
    // entry, so an empty one makes no difference.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] =
                readFile(entry.path().string());
    return files;
}

/// Runs splintra-split with `arguments` in `folder`; its standard output.
QString runTool(const std::string& folder, const QStringList& arguments,
                bool withWarnings = false) {
    // The tool's result is not judged here. If it could not start or stopped early, its text or
    // files fall short, and the caller's comparison with the window fails.
    QProcess tool;
    // Merges standard error into standard output, for the callers that compare the warnings too;
    // otherwise standard error is left out of the result.
    if (withWarnings) tool.setProcessChannelMode(QProcess::MergedChannels);
    // With the log's own folder as the working directory, the log can be named without its path,
    // so the tool's reports start with the bare file name, and a relative output folder lands
    // beside the log.
    tool.setWorkingDirectory(qs(folder));
    tool.start(QStringLiteral(SPLINTRA_SPLIT), arguments);
    tool.waitForFinished(60000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

/// Opens the panel and fills it in.
void fillPanel(MainForm& form, const QString& size, int unit, const QString& groups,
               const QString& folder) {
    // The button is a toggle, so it is clicked only when the panel is closed; a second click would
    // close it, and the options would no longer apply to the run.
    if (!form.optionsButton->isChecked()) QTest::mouseClick(form.optionsButton, Qt::LeftButton);
    form.sizeBox->setText(size);
    // Index 0 is KB and index 1 is MB, as the rows of optionsGiveTheToolsFiles_data pair them with
    // the tool's 60KB and 1MB.
    form.sizeUnitBox->setCurrentIndex(unit);
    // Set as edited text, so a list of field names such as "band, mode" can be given that need not
    // be an entry of the box.
    form.groupsBox->setEditText(groups);
    form.folderBox->setText(folder);
}

}  // namespace

// QTest runs the private slots as tests in the order declared; a slot named with _data at the end
// fills the rows for its namesake, which then runs once per row. The tests build a window and,
// where files are needed, a folder of their own, so a row does not depend on what an earlier one
// left. The clipboard and HOME are shared by the whole process.
class MainFormTest : public QObject {
    Q_OBJECT

  private slots:
    void defaults();
    void controls_data();
    void controls();
    void spinValue_data();
    void spinValue();
    void spinKeys_data();
    void spinKeys();
    void spinStepsAndPaste();
    void spinStepsOnlyByOne();
    void spinMarksNoNumber_data();
    void spinMarksNoNumber();
    void startDividesAndReports();
    void startCountsRecordsNotLines();
    void startErrors_data();
    void startErrors();
    void errorDetailReadOnlyFolder();
    void summaryOlderFiles_data();
    void summaryOlderFiles();
    void realSummaryBox();
    void focusReturnsAfterRunAndError();
    void returnPressesFocusedButton();
    void startRefusedAndEndHeldDuringRun();
    void tidyAfterFailedRun();
    void signalEndsRunAndWindow();
    void signalClosesIdleWindow();
    void browseThroughSeam();
    void realFileDialog();
    void realMessageBoxes();
    void infoShowsAbout();
    void endClosesWhenIdle();
    void dropAFile_data();
    void dropAFile();
    void optionsGiveTheToolsFiles_data();
    void optionsGiveTheToolsFiles();
    void previewShowsTheDryRunsPlan();
    void badOptionsWriteNothing_data();
    void badOptionsWriteNothing();
    void panelOpensAndItsOptionsApplyOnlyThen();
    void servicesGiveTheToolsFiles_data();
    void servicesGiveTheToolsFiles();
    void checkListsWhatTheToolPrints();
    void startAsksOnlyAfterCheckFoundErrors();
    void findingsDialogCopies();
};

void MainFormTest::defaults() {
    MainForm form;
    QCOMPARE(form.sourceBox->text(), QString());
    QCOMPARE(form.numberBox->Text(), QStringLiteral("1000"));
    QCOMPARE(form.numberBox->Value(), 1000);
    // The size's units say what they are: powers of 1000, as the tool's.
    QCOMPARE(form.sizeUnitBox->toolTip(), QStringLiteral("KB = 1,000 bytes; MB = 1,000,000 bytes"));
    QVERIFY(form.progressBar->isHidden());
    QCOMPARE(form.windowTitle(), QStringLiteral("  Splintra"));
    QCOMPARE(form.size(), QSize(398, 125));
    // Equal minimum and maximum sizes make the window one the user cannot resize, in keeping with
    // the missing maximize button checked next.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(form.font().pointSize(), 8);

    // Tab order: sourceBox, Browse, Info, End, Start, the spin box.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Gives the walk a known start: each Tab is then sent to whichever widget has the focus, and
    // the list names what should come next, ending with the spin box.
    form.sourceBox->setFocus();
    const QWidget* expected[] = {form.browseButton, form.infoButton, form.endButton,
                                 form.startButton, form.numberBox};
    for (const QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // A spin box holds a line edit of its own, and either of the two may be reported as having
        // the focus, so a focused child of the expected widget counts as well.
        QVERIFY2(QApplication::focusWidget() == next ||
                     QApplication::focusWidget()->parentWidget() == next,
                 qPrintable(next->objectName()));
    }
}

// The caption is compared for labels and buttons; for the edit box, the spin box and the progress
// bar it is left empty and not looked at. The progress bar's row, 115 down and 10 high, ends at
// 125, the height of the window with its panel closed.
void MainFormTest::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::newRow("sourceLabel") << "sourceLabel" << QRect(16, 0, 53, 13) << "Source file:";
    QTest::newRow("sourceBox") << "sourceBox" << QRect(16, 16, 265, 21) << "";
    QTest::newRow("browseButton") << "browseButton" << QRect(304, 16, 75, 25) << "Browse";
    QTest::newRow("recordsLabel") << "recordsLabel" << QRect(16, 48, 73, 25)
                                  << "QSOs' Number in one file";
    QTest::newRow("numberBox") << "numberBox" << QRect(16, 80, 73, 22) << "";
    QTest::newRow("startButton") << "startButton" << QRect(208, 56, 75, 49) << "Start";
    QTest::newRow("infoButton") << "infoButton" << QRect(304, 56, 75, 21) << "Info";
    QTest::newRow("endButton") << "endButton" << QRect(304, 84, 75, 21) << "End";
    QTest::newRow("progressBar") << "progressBar" << QRect(0, 115, 398, 10) << "";
}

// Positions and heights as laid out; labels may only grow to the right, never onto another control.
void MainFormTest::controls() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    MainForm form;
    auto* widget = form.findChild<QWidget*>(name);
    QVERIFY(widget);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->pos(), geometry.topLeft());
        QCOMPARE(label->height(), geometry.height());
        // A label may be wider than laid out, as its text needs more room in some fonts, but it
        // must then stay clear of its neighbours, which the three intersects checks see to.
        QVERIFY(label->width() >= geometry.width());
        QVERIFY(!label->geometry().intersects(form.numberBox->geometry()));
        QVERIFY(!label->geometry().intersects(form.sourceBox->geometry()));
        QVERIFY(!label->geometry().intersects(form.startButton->geometry()));
        // The caption fits: recordsLabel in two lines, sourceLabel in one; the last line's letters
        // (none of them with a descender) need only its ascent.
        const QFontMetrics fm = label->fontMetrics();
        // The rectangle has the label's own width, so the text wraps as it does on the label, and
        // a height of 1000 that leaves the number of lines free.
        const QRect needed =
            fm.boundingRect(QRect(0, 0, label->width(), 1000), Qt::TextWordWrap, label->text());
        // The height of n lines has leading between them but not after the last, so adding one
        // leading makes it n times the line spacing. With 11 px of letters and 2 px of leading,
        // two lines are 24 px high, and (24 + 2) / 13 gives 2.
        const int lines = (needed.height() + fm.leading()) / fm.lineSpacing();
        QCOMPARE(lines, name == QLatin1String("recordsLabel") ? 2 : 1);
        QVERIFY(needed.width() <= label->width());
        QVERIFY2(
            (lines - 1) * fm.lineSpacing() + fm.ascent() <= label->height(),
            qPrintable(
                QStringLiteral("needs %1 px").arg((lines - 1) * fm.lineSpacing() + fm.ascent())));
    } else {
        QCOMPARE(widget->geometry(), geometry);
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QCOMPARE(button->text(), caption);
        // Strictly less, so the caption also leaves some room at the sides of the button.
        QVERIFY(button->fontMetrics().horizontalAdvance(caption) < button->width());
    }
}

// A text that is not wholly a number reads as 0, with no partial reading: "7 " is 0, although
// leading blanks are passed over. Hex is taken with $, 0x or x in front, so "$FF" is 255.
// 2147483647 is the largest int; one more gives 0 instead of wrapping to a negative number.
void MainFormTest::spinValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << "500" << 500;
    QTest::newRow("leading blanks") << "   7" << 7;
    QTest::newRow("trailing blank") << "7 " << 0;
    QTest::newRow("negative") << "-12" << -12;
    QTest::newRow("plus") << "+12" << 12;
    QTest::newRow("dollar hex") << "$FF" << 255;
    QTest::newRow("0x hex") << "0x10" << 16;
    QTest::newRow("x hex") << "x10" << 16;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("too big") << "2147483648" << 0;
    QTest::newRow("largest") << "2147483647" << 2147483647;
}

void MainFormTest::spinValue() {
    QFETCH(QString, text);
    QFETCH(int, value);
    MainForm form;
    form.numberBox->setText(text);
    QCOMPARE(form.numberBox->Value(), value);
    // Leaving the box leaves the text as it is.
    form.show();
    form.numberBox->setFocus();
    form.sourceBox->setFocus();
    QCOMPARE(form.numberBox->Text(), text);
}

// What counts is the text a key would type, not the key: digits, signs and the decimal point go
// in, other printable text is refused with a beep. Alt makes no difference, so Alt with 7 still
// types 7 and Alt with a still beeps. Editing keys and Ctrl shortcuts pass without a beep, and
// Return beeps.
void MainFormTest::spinKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("beeps");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("digit") << int(Qt::Key_5) << "5"
                           << "10005" << false << 0;
    QTest::newRow("minus") << int(Qt::Key_Minus) << "-"
                           << "1000-" << false << 0;
    QTest::newRow("plus") << int(Qt::Key_Plus) << "+"
                          << "1000+" << false << 0;
    QTest::newRow("decimal point") << int(Qt::Key_Period) << "."
                                   << "1000." << false << 0;
    QTest::newRow("letter") << int(Qt::Key_A) << "a"
                            << "1000" << true << 0;
    QTest::newRow("blank") << int(Qt::Key_Space) << " "
                           << "1000" << true << 0;
    QTest::newRow("dollar") << int(Qt::Key_Dollar) << "$"
                            << "1000" << true << 0;
    QTest::newRow("enter") << int(Qt::Key_Return) << "\r"
                           << "1000" << true << 0;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b"
                               << "100" << false << 0;
    QTest::newRow("alt and a letter") << int(Qt::Key_A) << "a"
                                      << "1000" << true << int(Qt::AltModifier);
    QTest::newRow("altgr and q") << int(Qt::Key_At) << "@"
                                 << "1000" << true << int(Qt::GroupSwitchModifier);
    QTest::newRow("alt and a digit") << int(Qt::Key_7) << "7"
                                     << "10007" << false << int(Qt::AltModifier);
    QTest::newRow("ctrl a selects") << int(Qt::Key_A) << "\x01"
                                    << "1000" << false << int(Qt::ControlModifier);
    // Nothing has been typed in the fresh window, so there is nothing to undo: the row shows that
    // the shortcut is neither typed as "z" nor refused with a beep.
    QTest::newRow("ctrl z undoes") << int(Qt::Key_Z) << "z"
                                   << "1000" << false << int(Qt::ControlModifier);
}

void MainFormTest::spinKeys() {
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(bool, beeps);
    QFETCH(int, modifiers);
    MainForm form;
    int beeped = 0;
    // The beep is a function the test can replace, which makes a refusal countable.
    form.numberBox->beep = [&] { ++beeped; };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.numberBox->setFocus();
    // Puts the cursor behind "1000" with nothing selected; a selection would be replaced by the
    // typed digit, and "5" would give "5" where the row expects "10005".
    form.numberBox->findChild<QLineEdit*>()->end(false);
    // The event is built by hand so that the key, the modifiers and the text can be set apart from
    // one another, as in the AltGr row: Key_At with the text "@".
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), typed);
    QApplication::sendEvent(form.numberBox, &press);
    QCOMPARE(form.numberBox->Text(), after);
    QCOMPARE(beeped, beeps ? 1 : 0);
}

void MainFormTest::spinStepsAndPaste() {
    MainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.numberBox->setFocus();
    QTest::keyClick(form.numberBox, Qt::Key_Up);
    QCOMPARE(form.numberBox->Text(), QStringLiteral("1001"));
    QTest::keyClick(form.numberBox, Qt::Key_Down);
    QTest::keyClick(form.numberBox, Qt::Key_Down);
    // From 1000, one step up and two down: 1001, 1000, 999.
    QCOMPARE(form.numberBox->Text(), QStringLiteral("999"));
    form.numberBox->setText(QStringLiteral("abc"));
    form.numberBox->stepBy(1);  // what the up arrow button does
    // "abc" reads as 0, so a step up from it gives 1.
    QCOMPARE(form.numberBox->Text(), QStringLiteral("1"));
    form.numberBox->setText(QStringLiteral("$10"));
    QTest::keyClick(form.numberBox, Qt::Key_Up);
    // "$10" reads as 16, and the step writes its result in decimal: 17.
    QCOMPARE(form.numberBox->Text(), QStringLiteral("17"));

    QApplication::clipboard()->setText(QStringLiteral("x y"));
    // Reads the text back first, since a platform without a working clipboard would fail the paste
    // for a reason that has nothing to do with the box.
    if (QApplication::clipboard()->text() != QStringLiteral("x y"))
        QSKIP("no clipboard on this platform");
    form.numberBox->setText(QString());
    QTest::keyClick(form.numberBox, Qt::Key_V, Qt::ControlModifier);
    // Pasted text is not held to the rule for typed keys: letters and blanks that would beep when
    // typed go in as they are, and the box then reads as 0.
    QCOMPARE(form.numberBox->Text(), QStringLiteral("x y"));
    QCOMPARE(form.numberBox->Value(), 0);
}

// Only the arrow keys and the small buttons step, and by one: not the wheel, PageUp and
// PageDown, Ctrl with an arrow, or the context menu. Input method text is judged as typed text.
void MainFormTest::spinStepsOnlyByOne() {
    MainForm form;
    int beeped = 0;
    form.numberBox->beep = [&] { ++beeped; };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.numberBox->setFocus();
    const QPointF inside(5, 5);
    // An angle delta of 240 is two notches of a common wheel, at 120 each, so a box that listened
    // to the wheel would have moved.
    QWheelEvent wheel(inside, form.numberBox->mapToGlobal(inside), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.numberBox, &wheel);
    QTest::keyClick(form.numberBox, Qt::Key_PageUp);
    QTest::keyClick(form.numberBox, Qt::Key_PageDown);
    QCOMPARE(form.numberBox->Text(), QStringLiteral("1000"));
    QTest::keyClick(form.numberBox, Qt::Key_Up, Qt::ControlModifier);
    // Ctrl with an arrow does step, but by one: 1000 to 1001. Qt's own spin boxes take steps of
    // ten with Ctrl held.
    QCOMPARE(form.numberBox->Text(), QStringLiteral("1001"));
    QTest::keyClick(form.numberBox, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(form.numberBox, Qt::Key_Down, Qt::ShiftModifier);
    // Down twice from 1001, once with Ctrl and once with Shift, each by one.
    QCOMPARE(form.numberBox->Text(), QStringLiteral("999"));

    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                form.numberBox->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(form.numberBox, &menuEvent);
    QMenu* menu = nullptr;
    // Waits for the popup, which need not be up as soon as the event has been sent.
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
    QStringList items;
    // The texts are copied before the menu is closed, as closing it may delete it; closing it
    // before the checks keeps a failed check from leaving the popup open over later tests.
    for (const QAction* action : menu->actions()) items << action->text();
    menu->close();
    // A standard spin box menu carries entries for stepping up and down; here they must be absent,
    // while the editing entries such as Paste stay.
    QVERIFY2(!items.join(u'|').contains(QStringLiteral("Step")), qPrintable(items.join(u'|')));
    QVERIFY(items.join(u'|').contains(QStringLiteral("Paste")));

    QLineEdit* edit = form.numberBox->findChild<QLineEdit*>();
    edit->end(false);
    // Input methods hand over finished text in an event of their own, without key presses, and it
    // goes to the inner line edit. The letter must still be refused with one beep, and the digit
    // go in behind 999 without a second one.
    QInputMethodEvent letter;
    letter.setCommitString(QStringLiteral("a"));
    QApplication::sendEvent(edit, &letter);
    QCOMPARE(form.numberBox->Text(), QStringLiteral("999"));
    QCOMPARE(beeped, 1);
    QInputMethodEvent digit;
    digit.setCommitString(QStringLiteral("5"));
    QApplication::sendEvent(edit, &digit);
    QCOMPARE(form.numberBox->Text(), QStringLiteral("9995"));
    QCOMPARE(beeped, 1);
}

// Marked texts are those that are no whole number at all; a negative number or hex is a number and
// is not marked. "1.000" and "1 000" are the cases that matter to a user: meant as a thousand,
// they would put all records into one file.
void MainFormTest::spinMarksNoNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("marked");
    QTest::newRow("whole number") << "1000" << false;
    QTest::newRow("hex") << "$10" << false;
    QTest::newRow("negative") << "-5" << false;
    QTest::newRow("thousands point") << "1.000" << true;
    QTest::newRow("thousands blank") << "1 000" << true;
    QTest::newRow("empty") << "" << true;
}

// A text that is no whole number makes one file; the box says so but keeps the text.
void MainFormTest::spinMarksNoNumber() {
    QFETCH(QString, text);
    QFETCH(bool, marked);
    MainForm form;
    // The colour is taken from the fresh box, which holds 1000 and is not marked, so the check
    // needs no fixed colour and holds under any palette.
    const QColor normal = form.numberBox->findChild<QLineEdit*>()->palette().color(QPalette::Base);
    form.numberBox->setText(text);
    QCOMPARE(form.numberBox->marked(), marked);
    QCOMPARE(form.numberBox->toolTip().contains(QStringLiteral("one file")), marked);
    QCOMPARE(form.numberBox->findChild<QLineEdit*>()->palette().color(QPalette::Base) != normal,
             marked);
    QCOMPARE(form.numberBox->Text(), text);
    // The mark has to go again by itself, tooltip included, as soon as the text is a number.
    form.numberBox->setText(QStringLiteral("7"));
    QVERIFY(!form.numberBox->marked());
    QVERIFY(form.numberBox->toolTip().isEmpty());
}

void MainFormTest::startDividesAndReports() {
    ScopedTempDir dir;
    const std::string source = dir.file("CONTEST.ADI");
    writeFile(source, kHeader + records(25));
    MainForm form;
    Recorder rec;
    rec.attach(form);
    // Starts as true, the wrong answer, so the check below also fails if the summary never came
    // and the hook did not run.
    bool visibleAtSummary = true;
    rec.onInformation = [&] { visibleAtSummary = form.progressBar->isVisible(); };
    form.show();
    form.sourceBox->setText(qs(source));
    form.numberBox->setText(QStringLiteral("10"));
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    QCOMPARE(rec.information,
             QStringList{QStringLiteral("Information: ADIF file is divided for 3 files")});
    QVERIFY(rec.errors.isEmpty() && rec.reports.isEmpty());
    QVERIFY(!visibleAtSummary);
    // 25 records at 10 per file make files of 10, 10 and 5. The third starts after 20 records of
    // 20 bytes, at byte 400. The source ends in .ADI, the outputs in .adi.
    QCOMPARE(readFile(dir.file("CONTEST_3.adi")), kHeader + records(25).substr(20 * 20));
    QVERIFY(form.progressBar->isHidden());
    QVERIFY(form.startButton->isEnabled());
}

void MainFormTest::startCountsRecordsNotLines() {
    ScopedTempDir dir;
    const std::string source = dir.file("ONELINE.adi");
    std::string line;
    // A record here is 18 bytes: 8 for the tag, 4 for the value, a blank and 5 for <EOR>, with no
    // line end. The remainder keeps the value at four characters for the tenth record, "K000".
    for (int i = 1; i <= 10; ++i) line += "<CALL:4>K00" + std::to_string(i % 10) + " <EOR>";
    writeFile(source, kHeader + line + "\r\n");
    MainForm form;
    Recorder rec;
    rec.attach(form);
    form.show();
    form.sourceBox->setText(qs(source));
    form.numberBox->setText(QStringLiteral("3"));
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    QCOMPARE(rec.information,
             QStringList{QStringLiteral("Information: ADIF file is divided for 4 files")});
    // Ten records by threes make files of 3, 3, 3 and 1. The first ends after 3 times 18, at byte
    // 54, and the last starts after 9 times 18, at byte 162; the line end after the last record
    // goes with it.
    QCOMPARE(readFile(dir.file("ONELINE_1.adi")), kHeader + line.substr(0, 54));
    QCOMPARE(readFile(dir.file("ONELINE_4.adi")), kHeader + line.substr(162) + "\r\n");
}

// An empty box is refused with the plain error dialog; a path that cannot be opened gives the
// error report, with the system's reason as its detail. The report's sentence gets a full stop,
// except where the path ends in a blank, a closing parenthesis or a full stop of its own.
void MainFormTest::startErrors_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("detail");
    QTest::newRow("empty box") << ""
                               << "No source file set!"
                               << ""
                               << "";
    QTest::newRow("missing file") << "/nonexistent/LOG.ADI"
                                  << ""
                                  << "Cannot open file /nonexistent/LOG.ADI."
                                  << "/nonexistent/LOG.ADI: No such file or directory";
    QTest::newRow("blanks, no full stop") << "   "
                                          << ""
                                          << "Cannot open file    "
                                          << "   : No such file or directory";
    QTest::newRow("parenthesis, no full stop") << "/nonexistent/log(1)"
                                               << ""
                                               << "Cannot open file /nonexistent/log(1)"
                                               << "/nonexistent/log(1): No such file or directory";
    QTest::newRow("full stop kept single") << "/nonexistent/log."
                                           << ""
                                           << "Cannot open file /nonexistent/log."
                                           << "/nonexistent/log.: No such file or directory";
    QTest::newRow("folder") << "/"
                            << ""
                            << "Cannot open file /."
                            << "/ is a folder.";
    // A leading ~/ stands for the home folder, which both texts then spell out; this run's HOME is
    // the temporary folder set in main.
    QTest::newRow("home folder by ~/")
        << "~/"
        << ""
        << "Cannot open file " + QDir::homePath() + "/." << QDir::homePath() + "/ is a folder.";
}

// The error dialog and the error report, each reached through a real click on Start.
void MainFormTest::startErrors() {
    QFETCH(QString, source);
    QFETCH(QString, error);
    QFETCH(QString, report);
    QFETCH(QString, detail);
    MainForm form;
    Recorder rec;
    rec.attach(form);
    form.show();
    form.sourceBox->setText(source);
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    // An empty column means that the dialog must not have appeared, so each row also shows that no
    // second dialog came up.
    QCOMPARE(rec.errors, error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(rec.reports, report.isEmpty() ? QStringList() : QStringList{report});
    QCOMPARE(rec.details, report.isEmpty() ? QStringList() : QStringList{detail});
    QVERIFY(rec.information.isEmpty());
    // The path may be expanded for opening and for the message, but the text in the box stays as
    // it was typed.
    QCOMPARE(form.sourceBox->text(), source);
}

// An output folder that takes no files: the report says which folder and why. As root, whom
// permissions do not stop, the folder is made read-only by a private read-only mount in a
// child process.
void MainFormTest::errorDetailReadOnlyFolder() {
    ScopedTempDir dir;
    const std::string source = dir.file("LOG.adi");
    writeFile(source, kHeader + records(3));
    // Returns a plain bool instead of using QCOMPARE, since the second use runs in a child
    // process, where just the exit value comes back to the test. The folder listing shows that not
    // even a partial file was left.
    const auto attempt = [&](const QString& reason) {
        MainForm form;
        Recorder rec;
        rec.attach(form);
        form.sourceBox->setText(qs(source));
        QTest::mouseClick(form.startButton, Qt::LeftButton);
        return rec.reports == QStringList{QStringLiteral("File access denied.")} &&
               rec.details ==
                   QStringList{qs(dir.path()) + ": " + reason + " (the folder is read-only)"} &&
               splintra::test::listFolder(dir.path()) == std::set<std::string>{"LOG.adi"};
    };
    // An ordinary user is stopped by taking away the write permission, which fails with
    // "Permission denied". The mount used for root gives "Read-only file system" instead, so the
    // reason is a parameter.
    if (::geteuid() != 0) {
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        QVERIFY(attempt(QStringLiteral("Permission denied")));
        return;
    }
    const int result = splintra::test::inPrivateMounts([&] {
        // Two calls are needed: the kernel does not apply MS_RDONLY while it makes a bind mount,
        // so the folder is first bound onto itself and that mount is then made read-only.
        if (::mount(dir.path().c_str(), dir.path().c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                    nullptr) != 0)
            return 77;
        return attempt(QStringLiteral("Read-only file system")) ? 0 : 1;
    });
    // 77 stands for a mount that could not be made, which says nothing about the window, so the
    // test is skipped; 1 means that the window gave a wrong report.
    if (result == 77) QSKIP("no read-only folder to be had here");
    QCOMPARE(result, 0);
}

void MainFormTest::summaryOlderFiles_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("opened");
    QTest::newRow("OK") << int(SummaryChoice::Ok) << false << false;
    QTest::newRow("Open folder") << int(SummaryChoice::OpenFolder) << false << true;
    QTest::newRow("Remove older files") << int(SummaryChoice::RemoveOlderFiles) << true << false;
}

// Files an earlier run left after this run's last one are named in the summary, and removed by
// its button only; a link to the source among them is never listed or removed.
void MainFormTest::summaryOlderFiles() {
    QFETCH(int, choice);
    QFETCH(bool, removed);
    QFETCH(bool, opened);
    ScopedTempDir dir;
    const std::string source = dir.file("LOG.adi");
    writeFile(source, kHeader + records(5));
    for (int k = 1; k <= 6; ++k) writeFile(dir.file("LOG_" + std::to_string(k) + ".adi"), "old");
    // A link that has the name of an output file but leads to the log: following or deleting it as
    // an older file could cost the source, so it must outlive even the row that removes.
    std::filesystem::create_symlink("LOG.adi", dir.file("LOG_7.adi"));
    MainForm form;
    Recorder rec;
    rec.attach(form);
    rec.choice = SummaryChoice(choice);
    form.sourceBox->setText(qs(source));
    // Five records by twos make three files, so LOG_1 to LOG_3 are written anew and LOG_4 and
    // LOG_5 are what an earlier run left.
    form.numberBox->setText(QStringLiteral("2"));
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    // LOG_6.adi is no file of this log's: a run of its 5 records writes 5 files at most.
    QCOMPARE(rec.information,
             QStringList{QStringLiteral("Information: ADIF file is divided for 3 files\n"
                                        "2 older files from an earlier run remain:\n"
                                        "  LOG_4.adi\n  LOG_5.adi")});
    QCOMPARE(rec.removalOffered, QList<bool>{true});
    for (int k = 4; k <= 5; ++k)
        QCOMPARE(std::filesystem::exists(dir.file("LOG_" + std::to_string(k) + ".adi")), !removed);
    QVERIFY(std::filesystem::exists(dir.file("LOG_6.adi")));
    QVERIFY(std::filesystem::is_symlink(dir.file("LOG_7.adi")));
    QCOMPARE(readFile(source), kHeader + records(5));
    QCOMPARE(rec.openedFolders, opened ? QStringList{qs(dir.path())} : QStringList());
    QVERIFY(rec.reports.isEmpty());

    rec.choice = SummaryChoice::Ok;
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    // The second run in the same window offers removal again only if the first left the older
    // files in place; after a removal there is nothing more to offer.
    QCOMPARE(rec.removalOffered, (QList<bool>{true, !removed}));
}

// The real box: OK is the default, so Return removes nothing; its own button removes.
void MainFormTest::realSummaryBox() {
    ScopedTempDir dir;
    const std::string source = dir.file("LOG.adi");
    writeFile(source, kHeader + records(3));
    // Three records by twos make two files. LOG_3 counts as an older file because a run with one
    // record per file would have written it.
    writeFile(dir.file("LOG_3.adi"), "old");
    // No Recorder is attached here, so the window shows its real message box and the click on
    // Start blocks until the handler has answered it.
    MainForm form;
    form.show();
    form.sourceBox->setText(qs(source));
    form.numberBox->setText(QStringLiteral("2"));
    QStringList buttons;
    QString text, defaultButton;
    // Arms the answer for the next box and so must be called before the click. An empty name
    // presses Return, which takes the default button. The name is captured by copy, as the handler
    // runs after this function has returned.
    const auto answer = [&](const QString& press) {
        whenModal([&, press](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            text = box->text();
            buttons.clear();
            // The & that marks a button's shortcut letter is taken out before texts are compared,
            // since it is part of text() but not of what the user reads.
            for (QAbstractButton* b : box->buttons()) buttons << b->text().remove(u'&');
            defaultButton = box->defaultButton() ? box->defaultButton()->text().remove(u'&') : "";
            if (press.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Return);
                return;
            }
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove(u'&') == press) QTest::mouseClick(b, Qt::LeftButton);
        });
    };
    answer(QString());
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    // Sorted because the order of the buttons in a message box depends on the style.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Open folder"),
                                   QStringLiteral("Remove older files")}));
    QCOMPARE(defaultButton, QStringLiteral("OK"));
    QVERIFY(
        text.endsWith(QStringLiteral("1 older file from an earlier run remains:\n  LOG_3.adi")));
    QVERIFY(std::filesystem::exists(dir.file("LOG_3.adi")));

    answer(QStringLiteral("Remove older files"));
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    QVERIFY(!std::filesystem::exists(dir.file("LOG_3.adi")));

    // With the older file gone, the box has neither its button nor the lines about it.
    answer(QString());
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Open folder")}));
    QCOMPARE(text, QStringLiteral("ADIF file is divided for 2 files"));
}

// A click on Start leaves the focus where it was, and after the run or its error box it is
// there again; with Start itself focused, it goes back to Start.
void MainFormTest::focusReturnsAfterRunAndError() {
    ScopedTempDir dir;
    const std::string source = dir.file("LOG.adi");
    writeFile(source, kHeader + records(3));
    MainForm form;
    Recorder rec;
    rec.attach(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A widget has the focus only in the active window, and the offscreen platform has no window
    // manager to activate one.
    QApplication::setActiveWindow(&form);
    form.sourceBox->setFocus();
    QTRY_VERIFY(form.sourceBox->hasFocus());
    form.sourceBox->setText(QStringLiteral("/nonexistent/LOG.adi"));
    // This run fails at once with an error report; the next one succeeds, so both ways out of a
    // run are seen to give the focus back.
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    QCOMPARE(rec.reports.size(), 1);
    QVERIFY(form.sourceBox->hasFocus());

    form.sourceBox->setText(qs(source));
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    QCOMPARE(rec.information.size(), 1);
    QVERIFY(form.sourceBox->hasFocus());

    form.startButton->setFocus(Qt::TabFocusReason);
    // Space presses the focused button, so here the run starts from Start itself, which must get
    // the focus back after it was disabled for the run.
    QTest::keyClick(form.startButton, Qt::Key_Space);
    QCOMPARE(rec.information.size(), 2);
    QVERIFY(form.startButton->hasFocus());
}

// Return and the keypad's Enter are two different keys and both must press the button that has the
// focus, so Info is shown twice. Start, with an empty source box, answers with its error, which
// shows that the key reached Start.
void MainFormTest::returnPressesFocusedButton() {
    MainForm form;
    Recorder rec;
    rec.attach(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QApplication::setActiveWindow(&form);
    form.infoButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.infoButton, Qt::Key_Return);
    QTest::keyClick(form.infoButton, Qt::Key_Enter);
    QCOMPARE(rec.abouts, 2);
    form.startButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.startButton, Qt::Key_Return);
    QCOMPARE(rec.errors, QStringList{QStringLiteral("No source file set!")});
}

// During a run: Start and Browse are refused, the boxes are read-only, Info and End are handled,
// End waits for the summary before the window closes, and Open folder opens the run's folder.
void MainFormTest::startRefusedAndEndHeldDuringRun() {
    ScopedTempDir dir;
    const std::string source = dir.file("LOG.adi");
    writeFile(source, kHeader + records(3000));  // one file a record: long enough to pump events
    MainForm form;
    Recorder rec;
    rec.attach(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.sourceBox->setText(qs(source));
    form.numberBox->setText(QStringLiteral("1"));

    bool sawRun = false;
    bool visibleAtSummary = false;
    // Set up before the click and due at once, it runs when the event loop next turns. The click
    // does not return until the run is over, so that turn is one the run itself makes; sawRun
    // confirms it.
    QTimer::singleShot(0, [&] {
        sawRun = form.running();
        QVERIFY(!form.startButton->isEnabled());
        QVERIFY(form.numberBox->isReadOnly());
        QVERIFY(form.progressBar->isVisible());
        QTest::keyClick(form.numberBox, Qt::Key_5);             // read-only: N stays 1
        QTest::keyClicks(form.sourceBox, QStringLiteral("x"));  // the path box is read-only too
        QTest::mouseClick(form.browseButton, Qt::LeftButton);   // and Browse does nothing
        QTest::mouseClick(form.startButton, Qt::LeftButton);
        QTest::mouseClick(form.infoButton, Qt::LeftButton);
        QTest::mouseClick(form.endButton, Qt::LeftButton);
        // close() returns false when the close event is refused. The request is still remembered:
        // after the summary the window is found closed.
        QVERIFY(!form.close());  // the close box too waits for the run's end
        QVERIFY(form.isVisible());
    });
    int browsed = 0;
    // Counts the call and answers as a cancelled dialog; the count must stay 0, since Browse is
    // refused during the run.
    rec.open = [&](SourceDialog&) { return ++browsed, false; };
    rec.onInformation = [&] {
        visibleAtSummary = form.isVisible();
        // Changes the box between the run and the opening of the folder, so the check on
        // openedFolders can tell the run's own folder from the one the box names by then.
        form.sourceBox->setText(QStringLiteral("/elsewhere/OTHER.adi"));
    };
    rec.choice = SummaryChoice::OpenFolder;  // the folder the run wrote into, whatever the box says
    QTest::mouseClick(form.startButton, Qt::LeftButton);

    QVERIFY(sawRun);
    QCOMPARE(browsed, 0);
    QCOMPARE(rec.openedFolders, QStringList{qs(dir.path())});
    QCOMPARE(rec.abouts, 1);
    QCOMPARE(rec.information,
             QStringList{QStringLiteral("Information: ADIF file is divided for 3000 files")});
    QVERIFY(visibleAtSummary);
    QVERIFY(!form.isVisible());  // closed once the run had ended
    QCOMPARE(form.numberBox->Text(), QStringLiteral("1"));
}

// SIGTERM in the middle of a run: the run stops at its next turn of the event loop, leaving
// complete files only, no summary, and the window closes.
void MainFormTest::signalEndsRunAndWindow() {
    ScopedTempDir dir;
    const std::string source = dir.file("LOG.adi");
    const std::string record = "<CALL:1>A <EOR>\r\n";
    std::string log = kHeader;
    for (int i = 0; i < 20000; ++i) log += record;  // a file a record: a long run
    writeFile(source, log);
    MainForm form;
    Recorder rec;
    rec.attach(form);
    // Must exist before the signal is raised: SIGTERM with its default action would end the test
    // program.
    TerminationWatcher watcher;
    QSignalSpy spy(&watcher, &TerminationWatcher::terminationRequested);
    connect(&watcher, &TerminationWatcher::terminationRequested, &form,
            [&form] { form.quitForSignal(); });
    form.show();
    form.sourceBox->setText(qs(source));
    form.numberBox->setText(QStringLiteral("1"));
    // As in the test above, this fires from the run's own turn of the event loop, so the signal
    // arrives with the division under way.
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    QTest::mouseClick(form.startButton, Qt::LeftButton);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(watcher.lastSignal(), SIGTERM);
    QVERIFY(rec.information.isEmpty() && rec.reports.isEmpty() && rec.errors.isEmpty());
    QVERIFY(!form.running());
    QVERIFY(!form.isVisible());
    const auto left = splintra::test::listFolder(dir.path());
    // More than one name means that at least one file was written beside the log. A finished run
    // would leave 20001 names, 20000 files and the log, so fewer shows that it was cut short.
    QVERIFY(left.size() > 1 && left.size() < 20001);
    for (const std::string& name : left) {
        // No hidden file may stay behind, and each file that is there must hold the header and its
        // one record in full, however early the run was stopped.
        QVERIFY(name[0] != '.');
        if (name != "LOG.adi") QCOMPARE(readFile(dir.file(name)), kHeader + record);
    }
}

void MainFormTest::signalClosesIdleWindow() {
    MainForm form;
    Recorder rec;
    rec.attach(form);
    TerminationWatcher watcher;
    connect(&watcher, &TerminationWatcher::terminationRequested, &form,
            [&form] { form.quitForSignal(); });
    form.show();
    QSignalSpy spy(&watcher, &TerminationWatcher::terminationRequested);
    ::raise(SIGHUP);
    // The emission comes through the event loop, not from inside raise(), so it is awaited here;
    // wait() returns false if it does not come in time.
    QVERIFY(spy.wait());
    QVERIFY(!form.isVisible());
}

void MainFormTest::tidyAfterFailedRun() {
    ScopedTempDir dir;
    const std::string source = dir.file("LOG.adi");
    writeFile(source, kHeader + records(3));
    // A folder with the name of the second output file stops the run part-way, after it has
    // started but before its end.
    std::filesystem::create_directory(dir.file("LOG_2.adi"));
    MainForm form;
    Recorder rec;
    rec.attach(form);
    form.show();
    form.sourceBox->setText(qs(source));
    form.numberBox->setText(QStringLiteral("1"));
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    QCOMPARE(rec.reports, QStringList{QStringLiteral("File access denied.")});
    QVERIFY(form.progressBar->isHidden());
    QVERIFY(form.startButton->isEnabled());
    QVERIFY(!form.numberBox->isReadOnly());
    QVERIFY(!form.running());

    // With the obstacle gone, the same window must be able to run again, so a failed run leaves no
    // state behind that blocks the next.
    std::filesystem::remove(dir.file("LOG_2.adi"));
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    QCOMPARE(rec.information.size(), 1);
}

void MainFormTest::browseThroughSeam() {
    MainForm form;
    Recorder rec;
    rec.attach(form);
    SourceDialog seen;
    rec.open = [&](SourceDialog& d) {
        // Copied before FileName is changed, so it holds what the window handed to the dialog, not
        // the answer.
        seen = d;
        d.FileName = QStringLiteral("/logs/CONTEST.ADI");
        return true;
    };
    form.sourceBox->setText(QStringLiteral("typed"));
    QTest::mouseClick(form.browseButton, Qt::LeftButton);
    QCOMPARE(form.sourceBox->text(), QStringLiteral("/logs/CONTEST.ADI"));
    QCOMPARE(seen.Filters,
             (QStringList{QStringLiteral("ADIF files (*.ADI)"), QStringLiteral("All files (*)")}));
    // Counted from 1: with this value, realFileDialog finds the first filter, the ADIF one,
    // selected.
    QCOMPARE(seen.FilterIndex, 1);

    rec.open = [&](SourceDialog& d) {
        seen = d;
        return false;
    };
    form.sourceBox->setText(QStringLiteral("typed again"));
    QTest::mouseClick(form.browseButton, Qt::LeftButton);
    // The accepted name is kept in the dialog's data, not taken from the box, which holds "typed
    // again" by now.
    QCOMPARE(seen.FileName,
             QStringLiteral("/logs/CONTEST.ADI"));  // opens on the last accepted file
    QCOMPARE(form.sourceBox->text(), QStringLiteral("typed again"));  // cancel changes nothing
}

// The real dialog: both letter cases of the extension show, it opens on the last accepted file,
// and a typed name of a file that does not exist is accepted.
void MainFormTest::realFileDialog() {
    ScopedTempDir dir;
    writeFile(dir.file("upper.ADI"), "x");
    writeFile(dir.file("lower.adi"), "x");
    writeFile(dir.file("other.txt"), "x");
    MainForm form;
    form.show();
    form.openDialog.FileName = qs(dir.file("upper.ADI"));

    QStringList shown;
    QString selectedFilter;
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        selectedFilter = dialog->selectedNameFilter();
        // listView and fileNameEdit are object names inside Qt's own file dialog; a native dialog
        // of the platform has no such widgets, and the lookups would fail.
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        QVERIFY(view);
        // The file list is read in the background, so the rows are waited for. Two of the three
        // files are expected: other.txt does not match the filter, and lower.adi does despite the
        // capitals in "*.ADI".
        QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 2);
        for (int row = 0; row < 2; ++row)
            shown << view->model()->index(row, 0, view->rootIndex()).data().toString();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        QApplication::setActiveWindow(dialog);  // typing replaces the selection only in focus
        name->setFocus();
        QVERIFY(name->hasFocus());
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("new.adi"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    // Returns after the handler above has typed the name and pressed Return; the values it
    // collected are checked from here on.
    QTest::mouseClick(form.browseButton, Qt::LeftButton);
    // The view's order of the two names is not what is being tested.
    shown.sort();
    QCOMPARE(shown, (QStringList{QStringLiteral("lower.adi"), QStringLiteral("upper.ADI")}));
    QCOMPARE(selectedFilter, QStringLiteral("ADIF files (*.ADI)"));
    QCOMPARE(form.sourceBox->text(), qs(dir.file("new.adi")));
}

void MainFormTest::realMessageBoxes() {
    MainForm form;
    form.show();
    struct Seen {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
    } seen;
    // Arms the handler for the next box and so goes before each click. Escape and Return are both
    // used, as either must close a box that has a single button.
    auto inspectAndPress = [&](int key) {
        whenModal([&seen, key](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            seen = {box->windowTitle(), box->text(), box->icon(), int(box->buttons().size())};
            QTest::keyClick(box, Qt::Key(key));
        });
    };
    inspectAndPress(Qt::Key_Escape);
    QTest::mouseClick(form.startButton, Qt::LeftButton);  // empty source box
    QCOMPARE(seen.title, QStringLiteral("Error"));
    QCOMPARE(seen.text, QStringLiteral("No source file set!"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, 1);

    form.sourceBox->setText(QStringLiteral("/nonexistent/x.adi"));
    inspectAndPress(Qt::Key_Return);
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    QCOMPARE(seen.title, QStringLiteral("Splintra"));
    QCOMPARE(seen.text, QStringLiteral("Cannot open file /nonexistent/x.adi."));
    QCOMPARE(seen.icon, QMessageBox::Critical);

    inspectAndPress(Qt::Key_Escape);
    QTest::mouseClick(form.infoButton, Qt::LeftButton);
    QCOMPARE(seen.title, QStringLiteral("About Splintra..."));
    QCOMPARE(seen.text.split('\n').size(), 4);
    QVERIFY(seen.text.startsWith(QStringLiteral("Splintra 1.0.0.0\n")));
    QVERIFY(seen.text.endsWith(QStringLiteral("\nFreeware")));
    // Escape closed the About box and not the window behind it.
    QVERIFY(form.isVisible());
}

void MainFormTest::infoShowsAbout() {
    MainForm form;
    Recorder rec;
    rec.attach(form);
    form.sourceBox->setText(QStringLiteral("keep"));
    QTest::mouseClick(form.infoButton, Qt::LeftButton);
    QCOMPARE(rec.abouts, 1);
    QCOMPARE(form.sourceBox->text(), QStringLiteral("keep"));
    QCOMPARE(form.numberBox->Text(), QStringLiteral("1000"));
}

void MainFormTest::endClosesWhenIdle() {
    MainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.endButton, Qt::LeftButton);
    QVERIFY(!form.isVisible());  // the program's exit on it is checked on the real binary
}

// One local file is taken, and its path is shown decoded, blanks included. A web address or more
// than one file is refused as early as the drag's entry, and the box keeps its text.
void MainFormTest::dropAFile_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("source");
    QTest::newRow("local file") << QList<QUrl>{QUrl::fromLocalFile(
                                       QStringLiteral("/logs/My Log.ADI"))}
                                << true << "/logs/My Log.ADI";
    QTest::newRow("web address") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/log.adi"))}
                                 << false << "typed";
    QTest::newRow("two files") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/a.adi")),
                                              QUrl::fromLocalFile(QStringLiteral("/b.adi"))}
                               << false << "typed";
}

void MainFormTest::dropAFile() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, accepted);
    QFETCH(QString, source);
    MainForm form;
    form.show();
    form.sourceBox->setText(QStringLiteral("typed"));
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at(150, 60);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    // A drop is sent only after an accepted entry, as Qt does not deliver one to a widget that
    // refused the drag.
    if (accepted) {
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &drop);
    }
    QCOMPARE(form.sourceBox->text(), source);
    // A line edit would otherwise take a drop itself and insert the address as text at the cursor.
    QVERIFY(!form.sourceBox->acceptDrops());  // drops over the box reach the window
}

// Each option, and a size with groups, gives byte for byte what splintra-split gives with the
// same options, on every real log.
void MainFormTest::optionsGiveTheToolsFiles_data() {
    // The first five columns and the last fill in the window, and the tool column holds the
    // options that must mean the same. A size of "" or "0" sets no limit and has no -C beside it;
    // "nothing" and an empty groups text both have no --by.
    QTest::addColumn<QString>("records");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QStringList>("tool");
    QTest::addColumn<bool>("repair");
    QTest::newRow("size in KB") << "1000"
                                << "60" << 0 << "nothing" << false
                                << QStringList{"-n", "1000", "-C", "60KB"} << false;
    QTest::newRow("size in MB, no record limit")
        << "0"
        << "1" << 1 << "" << false << QStringList{"-n", "0", "-C", "1MB"} << false;
    QTest::newRow("by year") << "1000"
                             << "" << 1 << "year" << false
                             << QStringList{"-n", "1000", "--by", "year"} << false;
    QTest::newRow("by station callsign")
        << "100"
        << "" << 1 << "station callsign" << false
        << QStringList{"-n", "100", "--by", "station_callsign"} << false;
    // The blank after the comma is part of what a user types and must not become part of the
    // field's name.
    QTest::newRow("typed fields with a size")
        << "0"
        << "40" << 0 << "band, mode" << false
        << QStringList{"-n", "0", "-C", "40KB", "--by", "band,mode"} << false;
    QTest::newRow("into a folder")
        << "250"
        << "0" << 0 << "month" << true
        << QStringList{"-n", "250", "--by", "month", "-o", "out/logs"} << false;
    QTest::newRow("repaired") << "1000"
                              << "" << 1 << "" << false << QStringList{"-n", "1000", "--repair"}
                              << true;
    QTest::newRow("repaired, by band with a size")
        << "0"
        << "60" << 0 << "band" << false
        << QStringList{"-n", "0", "-C", "60KB", "--by", "band", "--repair"} << true;
}

void MainFormTest::optionsGiveTheToolsFiles() {
    QFETCH(QString, records);
    QFETCH(QString, size);
    QFETCH(int, unit);
    QFETCH(QString, groups);
    QFETCH(bool, folder);
    QFETCH(QStringList, tool);
    QFETCH(bool, repair);
    const auto logs = splintra::test::samples(SPLINTRA_SAMPLES_DIR);
    if (logs.empty()) QSKIP("no real logs");
    for (const auto& log : logs) {
        ScopedTempDir window, byTool;
        // Both copies keep the log's own name, since the names of the output files are made from
        // it and are compared too.
        const std::string name = log.filename().string();
        std::filesystem::copy_file(log, window.file(name));
        std::filesystem::copy_file(log, byTool.file(name));
        MainForm form;
        Recorder rec;
        rec.attach(form);
        form.sourceBox->setText(qs(window.file(name)));
        form.numberBox->setText(records);
        // The window gets the folder as a full path and the tool as a relative one, which it takes
        // from its working directory; relative to the two temporary folders the results have the
        // same paths.
        fillPanel(form, size, unit, groups, folder ? qs(window.file("out/logs")) : QString());
        form.repairBox->setChecked(repair);
        QTest::mouseClick(form.startButton, Qt::LeftButton);
        QVERIFY2(rec.errors.isEmpty() && rec.reports.isEmpty(), qPrintable(name.c_str()));
        QCOMPARE(rec.information.size(), 1);
        runTool(byTool.path(), tool + QStringList{"-q", qs(name)});
        const auto made = tree(window.path()), expected = tree(byTool.path());
        QVERIFY2(made == expected, qPrintable(qs(name) + ": the files differ from the tool's"));
        // Each tree holds the log itself, so one entry would mean that neither program wrote a
        // file and that the equality above proved nothing.
        QVERIFY(made.size() > 1);
    }
}

// The preview's rows are --dry-run's lines, and Divide writes what the preview showed.
void MainFormTest::previewShowsTheDryRunsPlan() {
    const auto logs = splintra::test::samples(SPLINTRA_SAMPLES_DIR);
    if (logs.empty()) QSKIP("no real logs");
    for (const auto& log : logs) {
        SampleInWindow sample(log);
        fillPanel(sample.form, QStringLiteral("100"), 0, QStringLiteral("band"), QString());
        QTest::mouseClick(sample.form.previewButton, Qt::LeftButton);
        QCOMPARE(sample.rec.previews.size(), 1);
        // The folder still holds the log alone, so the preview has written nothing.
        QCOMPARE(splintra::test::listFolder(sample.dir.path()), std::set<std::string>{sample.name});
        QString shown;
        for (const splintra::FileReport& file : sample.rec.previews[0]) {
            // Rebuilds the tool's line from the row: the name, the records and bytes, and the
            // dates when the file has a first date.
            shown += qs(std::filesystem::path(file.path).filename().string()) +
                     QStringLiteral(": %1 records, %2 bytes").arg(file.records).arg(file.bytes);
            if (!file.firstDate.empty())
                shown += qs(", QSO_DATE " + file.firstDate + " to " + file.lastDate);
            shown += QLatin1Char('\n');
        }
        // The summary's first line, then what the tool warns of, in the window's words.
        const QStringList text = sample.rec.previewTexts[0].split(QLatin1Char('\n'));
        shown += text.first() + QLatin1Char('\n');
        // The options repeat what the window has: 1000 from its untouched number box, and 100 with
        // unit 0 as 100KB. Warnings are asked for as well, so the merged text has to be taken
        // apart below.
        const QString dryRun = runTool(
            sample.dir.path(),
            {"--dry-run", "-n", "1000", "-C", "100KB", "--by", "band", qs(sample.name)}, true);
        QString plan;
        QStringList warnings;
        const QString warning = QStringLiteral("splintra-split: warning: ");
        for (QString line : dryRun.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // A warning loses the program's prefix and has its option names turned into the names
            // of the window's controls, which is the wording the window shows.
            if (line.startsWith(warning)) {
                warnings << line.mid(warning.size())
                                .replace(QStringLiteral("--repair"), QStringLiteral("Repair"))
                                .replace(QStringLiteral("--check"), QStringLiteral("Check"));
            } else if (!line.startsWith(QLatin1String("  "))) {
                // Unindented lines are the plan: one per file and the closing line. Lines that
                // start with two blanks are passed over and not compared.
                plan += line + QLatin1Char('\n');
            }
        }
        QCOMPARE(shown, plan);
        QStringList shownWarnings = text.mid(1);
        // Both lists are sorted, so the same warnings in a different order still count as equal.
        shownWarnings.sort();
        warnings.sort();
        QCOMPARE(shownWarnings, warnings);

        // The same preview is now answered with Divide; it is recorded a second time as
        // previews[1], and the number of new files must be the number of its rows.
        sample.rec.divide = true;
        QTest::mouseClick(sample.form.previewButton, Qt::LeftButton);
        QCOMPARE(sample.rec.information.size(), 1);
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(sample.dir.path()))
            files += entry.path().filename() != sample.name;
        QCOMPARE(files, sample.rec.previews[1].size());
    }
}

// Check's rows are --check's lines, errors first, and its summary the tool's last lines.
void MainFormTest::checkListsWhatTheToolPrints() {
    const auto logs = splintra::test::samples(SPLINTRA_SAMPLES_DIR);
    if (logs.empty()) QSKIP("no real logs");
    for (const auto& log : logs) {
        SampleInWindow sample(log);
        QTest::mouseClick(sample.form.optionsButton, Qt::LeftButton);
        QTest::mouseClick(sample.form.checkButton, Qt::LeftButton);
        QCOMPARE(sample.rec.findings.size(), 1);
        QString shown;
        for (const splintra::window::FindingRow& row : sample.rec.findings[0]) {
            // Everything up to the report's first ": " is replaced by a position built from the
            // row's own line and column, so the check fails if the columns of the list and the
            // text of its report disagree.
            QCOMPARE(qs(row.report), qs(sample.name + ":" + row.line + ":" + row.column + ": ") +
                                         qs(row.report).section(QLatin1String(": "), 1));
            QCOMPARE(row.error, qs(row.report).contains(QLatin1String(": error: ")));
            shown += qs(row.report) + QLatin1Char('\n');
        }
        shown += sample.rec.findingSummaries[0] + QLatin1Char('\n');
        // The tool's lines in the log's order, its errors put first.
        QStringList printed = runTool(sample.dir.path(), {"--check", qs(sample.name)})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The tool's advice names its option, the window's its box.
        printed.replaceInStrings(QStringLiteral("can be mended with --repair"),
                                 QStringLiteral("can be mended with Repair"));
        // A stable partition moves the errors to the front and keeps the log's order within both
        // groups. The closing summary is not an error line and so stays at the end, where the
        // window's summary is put as well.
        std::stable_partition(printed.begin(), printed.end(), [](const QString& line) {
            return line.contains(QLatin1String(": error: "));
        });
        QCOMPARE(shown, printed.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        QCOMPARE(splintra::test::listFolder(sample.dir.path()), std::set<std::string>{sample.name});
    }
}

// Start asks first only when Check found errors in the same log: No writes nothing, Yes divides.
void MainFormTest::startAsksOnlyAfterCheckFoundErrors() {
    ScopedTempDir dir;
    const std::string good =
        "h<eoh>\n<CALL:4>K1AB<QSO_DATE:8>20240105<TIME_ON:4>1200"
        "<BAND:3>20m<MODE:3>FT8<eor>\n";
    // CALL declares 9 bytes for a value of 4, so the value swallows "K1AB<MODE" and is followed by
    // ":", not by a new tag. Check lists both the wrong length and what it took with it.
    splintra::test::writeFile(dir.file("BAD.adi"), good + "<CALL:9>K1AB<MODE:3>FT8<eor>\n");
    splintra::test::writeFile(dir.file("GOOD.adi"), good);
    MainForm form;
    Recorder rec;
    rec.attach(form);
    form.sourceBox->setText(qs(dir.file("BAD.adi")));
    QTest::mouseClick(form.startButton, Qt::LeftButton);  // not checked: no question
    QVERIFY(rec.questions.isEmpty());
    QCOMPARE(rec.information.size(), 1);
    // Each part of the test removes the files of the one before, so that a file found later can be
    // put down to the answer under test.
    std::filesystem::remove(dir.file("BAD_1.adi"));

    QTest::mouseClick(form.optionsButton, Qt::LeftButton);
    QTest::mouseClick(form.checkButton, Qt::LeftButton);
    QCOMPARE(rec.findings.size(), 1);
    QCOMPARE(rec.findings[0].size(), 2u);  // the error, and the fields it took
    QCOMPARE(qs(rec.findings[0][0].field), QStringLiteral("CALL"));
    rec.answer = splintra::window::DivideChoice::Cancel;
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    QCOMPARE(rec.questions,
             QStringList{QStringLiteral(
                 "This log has 1 errors that log services may refuse. Divide it anyway?")});
    // Still the one summary from the first run: Cancel ended this one before it wrote anything, as
    // the folder listing confirms.
    QCOMPARE(rec.information.size(), 1);
    QCOMPARE(splintra::test::listFolder(dir.path()),
             (std::set<std::string>{"BAD.adi", "GOOD.adi"}));
    // Repair and divide: mended and set aside, as with Repair ticked, and the summary says so.
    rec.answer = splintra::window::DivideChoice::RepairAndDivide;
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    // Asked again without a new check: the result of the last check of this log holds over several
    // runs.
    QCOMPARE(rec.questions.size(), 2);
    QCOMPARE(rec.information.size(), 2);
    QVERIFY(rec.information[1].contains(QStringLiteral("1 QSO set aside in BAD_rejected.adi")));
    QVERIFY(std::filesystem::exists(dir.file("BAD_rejected.adi")));
    std::filesystem::remove(dir.file("BAD_1.adi"));
    std::filesystem::remove(dir.file("BAD_rejected.adi"));
    rec.answer = splintra::window::DivideChoice::Divide;
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    QCOMPARE(rec.questions.size(), 3);
    QCOMPARE(rec.information.size(), 3);
    QVERIFY(std::filesystem::exists(dir.file("BAD_1.adi")));
    // Divided without mending, the summary tells of the fault.
    QVERIFY2(rec.information[2].endsWith(
                 QStringLiteral("1 QSO is broken: Repair sets it aside; Check lists it")),
             qPrintable(rec.information[2]));

    // Another log: no question; a check without errors asks none either.
    form.sourceBox->setText(qs(dir.file("GOOD.adi")));
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    QTest::mouseClick(form.checkButton, Qt::LeftButton);
    QCOMPARE(rec.findings.size(), 2);
    QVERIFY(rec.findings[1].empty());
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    // Still three: GOOD was divided twice, before and after its own check, without a question.
    // Those two summaries bring the count from three to five.
    QCOMPARE(rec.questions.size(), 3);
    QCOMPARE(rec.information.size(), 5);

    // With Repair ticked, Start asks nothing: the record in error is set aside, and the summary
    // says so.
    form.sourceBox->setText(qs(dir.file("BAD.adi")));
    QTest::mouseClick(form.checkButton, Qt::LeftButton);
    // Clicked near the left edge, where the box's indicator is. A check box reacts on its
    // indicator and text only, and the middle of a wide one, where mouseClick aims by default, may
    // be neither.
    QTest::mouseClick(form.repairBox, Qt::LeftButton, {}, QPoint(4, 8));
    QVERIFY(form.repairBox->isChecked());
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    QCOMPARE(rec.questions.size(), 3);
    QCOMPARE(rec.information.last(),
             QStringLiteral("Information: ADIF file is divided for 1 files\n"
                            "No length to mend; 1 QSO set aside in BAD_rejected.adi"));
    // The record set aside is kept as it was, the wrong length 9 included, under the log's own
    // header, so that the file can be read as a log by itself.
    QCOMPARE(splintra::test::readFile(dir.file("BAD_rejected.adi")),
             "h<eoh>\n<CALL:9>K1AB<MODE:3>FT8<eor>\n");
}

// The list itself: a double-click copies a row's report, Copy all every row's and the summary.
void MainFormTest::findingsDialogCopies() {
    const std::vector<splintra::window::FindingRow> rows = {
        {"2", "1", "1", "CALL", "the length 9 runs past the end of the file", "L.adi:2:1: a", true},
        {"3", "5", "2", "", "no MODE", "L.adi:3:5: b", false},
    };
    const std::unique_ptr<QDialog> box =
        findingsDialog(nullptr, rows, QStringLiteral("2 records checked: 1 error, 1 warning"));
    // Shown without exec(), so the test goes on while the dialog is open and can use its widgets
    // directly.
    box->show();
    auto* table = box->findChild<QTableWidget*>(QStringLiteral("Findings"));
    QVERIFY(table != nullptr);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(1, 5)->text(), QStringLiteral("no MODE"));
    // The first column says which findings are errors, with the style's icons.
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Error"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Warning"));
    // Icons cannot be compared with one another, so both are drawn at 16 pixels and the pictures
    // compared.
    const auto image = [](const QIcon& icon) { return icon.pixmap(16).toImage(); };
    QCOMPARE(image(table->item(0, 0)->icon()),
             image(box->style()->standardIcon(QStyle::SP_MessageBoxCritical)));
    QCOMPARE(image(table->item(1, 0)->icon()),
             image(box->style()->standardIcon(QStyle::SP_MessageBoxWarning)));
    // Emptied first, so that the text found afterwards must come from the double-click.
    QGuiApplication::clipboard()->clear();
    // Emitted directly instead of aiming a mouse at a cell. The column, 2 here, does not matter:
    // the whole row's report is copied.
    emit table->cellDoubleClicked(1, 2);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("L.adi:3:5: b"));
    // Found by its text, as the test knows no object name for it. If no button had that text, the
    // clipboard would still hold the single report, and the comparison below would fail.
    for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Copy all")) button->click();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("L.adi:2:1: a\nL.adi:3:5: b\n2 records checked: 1 error, 1 warning\n"));
}

void MainFormTest::badOptionsWriteNothing_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("groups");
    // Empty for no output folder. The temporary folder's path is not known until the row runs, so
    // the expected texts have %1 in its place.
    QTest::addColumn<QString>("folder");  // under the test's folder
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("headerBytes");  // the log's header made this long; 0: as it is
    QTest::newRow("a size that is no number") << "12x"
                                              << ""
                                              << ""
                                              << "Max. file size: 12x is not a whole number." << 0;
    QTest::newRow("a negative size") << "-5"
                                     << ""
                                     << ""
                                     << "Max. file size: -5 is not a whole number." << 0;
    QTest::newRow("an empty field name") << ""
                                         << "band,,mode"
                                         << ""
                                         << "Separate files by: an empty name in the list." << 0;
    // Field names are compared without regard to letter case, so band and Band are the same field.
    QTest::newRow("a repeated field name")
        << ""
        << "band,Band"
        << ""
        << "Separate files by: the field band is named twice." << 0;
    QTest::newRow("a folder that is a file")
        << ""
        << ""
        << "LOG.adi"
        << "Output folder: %1/LOG.adi is a file, not a folder." << 0;
    QTest::newRow("a folder under a file")
        << ""
        << ""
        << "LOG.adi/out"
        << "Output folder: %1/LOG.adi/out cannot be made: Not a directory." << 0;
    // A size of 1 with unit 0 is 1 KB, 1000 bytes, and the header is stretched to 2000. Each
    // output file repeats the header, so no division could keep to the limit.
    QTest::newRow("a header over the size limit")
        << "1"
        << ""
        << ""
        << "The header alone is 2,000 bytes, more than the 1,000-byte limit" << 2000;
}

void MainFormTest::badOptionsWriteNothing() {
    QFETCH(QString, size);
    QFETCH(QString, groups);
    QFETCH(QString, folder);
    QFETCH(QString, error);
    QFETCH(int, headerBytes);
    ScopedTempDir dir;
    std::string header = kHeader;
    // The filler goes in front of the header's text: 2000 less the 17 bytes of kHeader is 1983
    // letters, which makes the header exactly as long as asked.
    if (headerBytes > 0) header.insert(0, headerBytes - kHeader.size(), 'h');
    writeFile(dir.file("LOG.adi"), header + records(5));
    MainForm form;
    Recorder rec;
    rec.attach(form);
    form.sourceBox->setText(qs(dir.file("LOG.adi")));
    fillPanel(form, size, 0, groups, folder.isEmpty() ? QString() : qs(dir.path()) + "/" + folder);
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    QTest::mouseClick(form.previewButton, Qt::LeftButton);
    // arg() is used only where there is a %1 to fill; without one Qt prints a warning about the
    // missing place.
    const QString expected =
        error.contains(QLatin1String("%1")) ? error.arg(qs(dir.path())) : error;
    // Start and Preview check the options alike: each must give the same one error, hence the text
    // twice, and neither may write a file.
    QCOMPARE(rec.errors, (QStringList{expected, expected}));
    QVERIFY(rec.information.isEmpty() && rec.previews.isEmpty());
    QCOMPARE(splintra::test::listFolder(dir.path()), std::set<std::string>{"LOG.adi"});
}

// Closed, the panel's options do not apply; open, the window grows by it, the number box says
// what 0 means, and a grouped summary lists its groups.
void MainFormTest::servicesGiveTheToolsFiles_data() {
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("since");
    QTest::addColumn<QStringList>("tool");
    // False for the service that divides by park: the number and size boxes are then greyed, and
    // its tool options have no -n. Elsewhere the tool gets -n 1000, the number that the window's
    // box holds from the start.
    QTest::addColumn<bool>("limitsApply");
    QTest::newRow("POTA n-fers") << QStringLiteral("POTA") << QString()
                                 << QStringList{"--for", "pota"} << false;
    QTest::newRow("POTA since a day")
        << QStringLiteral("POTA") << QStringLiteral("2024-06-02")
        << QStringList{"--for", "pota", "--since", "2024-06-02"} << false;
    QTest::newRow("LoTW") << QStringLiteral("LoTW") << QString()
                          << QStringList{"--for", "lotw", "-n", "1000"} << true;
    QTest::newRow("Web logger") << QStringLiteral("Web logger") << QString()
                                << QStringList{"--for", "web", "-n", "1000"} << true;
    // The Since box takes a day or a day with a minute, with or without hyphens, and works without
    // a service too.
    QTest::newRow("no service, since a minute")
        << QStringLiteral("None") << QStringLiteral("20240602 1200")
        << QStringList{"-n", "1000", "--since", "20240602 1200"} << true;
}

// The service list and the Since box give the tool's files; a service by park greys the limits,
// and any service the groups.
void MainFormTest::servicesGiveTheToolsFiles() {
    QFETCH(QString, service);
    QFETCH(QString, since);
    QFETCH(QStringList, tool);
    QFETCH(bool, limitsApply);
    ScopedTempDir window, byTool;
    writeFile(window.file("LOG.adi"), splintra::test::potaLog());
    writeFile(byTool.file("LOG.adi"), splintra::test::potaLog());
    MainForm form;
    Recorder rec;
    rec.attach(form);
    form.sourceBox->setText(qs(window.file("LOG.adi")));
    fillPanel(form, QString(), 1, QString(), QString());
    form.serviceBox->setCurrentText(service);
    // A fixed list ignores a text it does not have, so a misspelt service would silently leave the
    // old one selected; this check catches it.
    QCOMPARE(form.serviceBox->currentText(), service);
    form.sinceBox->setText(since);
    QCOMPARE(form.numberBox->isEnabled(), limitsApply);
    QCOMPARE(form.sizeBox->isEnabled(), limitsApply);
    // The groups are free only without a service, as a service brings its own way of separating
    // the files.
    QCOMPARE(form.groupsBox->isEnabled(), service == QStringLiteral("None"));
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    QVERIFY2(rec.errors.isEmpty() && rec.reports.isEmpty(), qPrintable(rec.errors.join(' ')));
    QCOMPARE(rec.information.size(), 1);
    // Greyed still after the run.
    QCOMPARE(form.numberBox->isEnabled(), limitsApply);
    runTool(byTool.path(), tool + QStringList{"-q", "LOG.adi"});
    // As in optionsGiveTheToolsFiles, names and bytes of both folders are compared, and the size
    // check keeps two runs that wrote nothing from passing as equal.
    const auto made = tree(window.path()), expected = tree(byTool.path());
    QVERIFY2(made == expected, "the files differ from the tool's");
    QVERIFY(made.size() > 1);
}

void MainFormTest::panelOpensAndItsOptionsApplyOnlyThen() {
    ScopedTempDir dir;
    // Two records on 20m with one on 40m between them: grouping by band must bring the two
    // together, which a plain cut of the log could not do.
    writeFile(dir.file("LOG.adi"),
              kHeader + "<BAND:3>20m<CALL:4>K001<EOR>\r\n<BAND:3>40m<CALL:4>K002<EOR>\r\n" +
                  "<BAND:3>20m<CALL:4>K003<EOR>\r\n");
    MainForm form;
    Recorder rec;
    rec.attach(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.optionsPanel->isHidden());
    form.sourceBox->setText(qs(dir.file("LOG.adi")));
    fillPanel(form, QString(), 0, QStringLiteral("band"), QString());
    // The open panel adds 140 to the height of 125 and leaves the width alone; closing it must
    // give back exactly the first size.
    QCOMPARE(form.size(), QSize(398, 265));
    QVERIFY(form.optionsPanel->isVisible());
    QCOMPARE(form.numberBox->toolTip(),
             QStringLiteral("With a size limit or groups, 0 or less means no record limit."));
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    QCOMPARE(rec.information,
             QStringList{QStringLiteral("Information: ADIF file is divided for 2 files\n"
                                        "  20M: 1 files, 2 QSOs\n  40M: 1 files, 1 QSO")});
    // The text "band" stays in the closed panel's box, yet the next run makes the plain LOG_1.adi
    // with all three records.
    QTest::mouseClick(form.optionsButton, Qt::LeftButton);  // closed: plain files again
    QCOMPARE(form.size(), QSize(398, 125));
    QVERIFY(form.optionsPanel->isHidden());
    QCOMPARE(form.numberBox->toolTip(), QString());
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    // The groups' files are older files of the plain series' run.
    QCOMPARE(rec.information.last(),
             QStringLiteral("Information: ADIF file is divided for 1 files\n"
                            "2 older files from an earlier run remain:\n"
                            "  LOG_20M_1.adi\n  LOG_40M_1.adi"));
    QCOMPARE(splintra::test::listFolder(dir.path()),
             (std::set<std::string>{"LOG.adi", "LOG_1.adi", "LOG_20M_1.adi", "LOG_40M_1.adi"}));
}

// HOME points at an empty folder for the whole run; the window must leave nothing there.
int main(int argc, char** argv) {
    // Set before QApplication is built, since Qt works out its settings and cache folders from the
    // environment. The XDG variables are cleared because they would take precedence over HOME and
    // lead files past the check.
    ScopedTempDir home;
    ::setenv("HOME", home.path().c_str(), 1);
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        ::unsetenv(name);
    int failed;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Splintra"));
        // Tests close their last window time and again, and some then go on using the event loop;
        // by default Qt would ask the application to quit each time.
        app.setQuitOnLastWindowClosed(false);
        MainFormTest test;
        failed = QTest::qExec(&test, argc, argv);
    }
    // Read after the block above has destroyed the application, so files written while it shuts
    // down are found too.
    const auto left = splintra::test::listFolder(home.path());
    for (const auto& name : left)
        std::fprintf(stderr, "FAIL: written into HOME: %s\n", name.c_str());
    // qExec returns the number of failed tests. Each name left in HOME adds one, so the program
    // fails on a stray file even when the tests have passed.
    return failed + static_cast<int>(left.size());
}

#include "MainFormTest.moc"

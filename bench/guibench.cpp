// splintra-gui-bench SOURCE N: times the window's own division run on the offscreen platform.
// Presses Start through the real button, accepts the summary, and prints the elapsed time and
// the largest gap between two turns of the event loop from the first record line to the summary.

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "MainForm.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE N\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Splintra"));

    MainForm form;
    form.show();
    // The first paint belongs to the window's start, not to the run.
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    QCoreApplication::processEvents();
    form.sourceBox->setText(QString::fromLocal8Bit(argv[1]));
    form.numberBox->setText(QString::fromLocal8Bit(argv[2]));

    QElapsedTimer clock;
    qint64 lastTurn = -1;
    qint64 largestGap = 0;
    auto turn = [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastTurn >= 0) largestGap = std::max(largestGap, now - lastTurn);
        lastTurn = now;
    };
    QTimer ticker;  // fires on every turn of the event loop
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, turn);

    QString summary, failure;
    form.dialogs.summary = [&](QWidget*, const QString& text, const QString&, bool) {
        turn();
        summary = text;
        return SummaryChoice::Ok;
    };
    form.dialogs.error = [&](QWidget*, const QString& text) { failure = text; };
    form.dialogs.errorReport = [&](QWidget*, const QString& text, const QString&) {
        failure = text;
    };

    ticker.start();
    clock.start();
    QTest::mouseClick(form.startButton, Qt::LeftButton);
    const double elapsed = clock.nsecsElapsed() / 1e6;
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    std::printf("%s\nelapsed_ms %.1f\nlargest_gap_ms %.1f\n", qPrintable(summary), elapsed,
                largestGap / 1e6);
    return 0;
}

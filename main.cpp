// Splintra: divides an ADIF log into numbered files of at most N QSO records each.

#include <QApplication>
#include <QIcon>

#include "MainForm.h"
#include "TerminationWatcher.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The name only: a display name would be appended to every window title on X11.
    QApplication::setApplicationName(QStringLiteral("Splintra"));
    // The installed theme's icon (the SVG) where there is one; the built-in one otherwise.
    QApplication::setWindowIcon(QIcon::fromTheme(
        QStringLiteral("splintra"), QIcon(QStringLiteral(":/data/icons/splintra-32.png"))));
    MainForm Form1;
    // A log handed over by the file manager ("Open with") goes into the source box.
    if (const QStringList arguments = QApplication::arguments(); arguments.size() > 1)
        Form1.sourceBox->setText(arguments.at(1));
    TerminationWatcher watcher;
    QObject::connect(&watcher, &TerminationWatcher::terminationRequested, &Form1,
                     [&Form1] { Form1.quitForSignal(); });
    Form1.show();
    const int code = application.exec();
    // Ended by a signal, the program says so in its status, as a shell expects.
    return watcher.lastSignal() != 0 ? 128 + watcher.lastSignal() : code;
}

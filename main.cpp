// Splintra: divides an ADIF log into numbered files of at most N QSO records each.

#include <QApplication>
#include <QIcon>

#include "Unit1.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The name only: a display name would be appended to every window title on X11.
    QApplication::setApplicationName(QStringLiteral("Splintra"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/data/icons/splintra-32.png")));
    TForm1 Form1;
    Form1.show();
    return application.exec();
}

#include "SpinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>
#include <limits>

#include "Naming.h"

TSpinEdit::TSpinEdit(QWidget* parent)
    : QAbstractSpinBox(parent), beep([] { QApplication::beep(); }) {
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

int TSpinEdit::Value() const {
    return splintra::parseInteger(Text().toStdString()).value_or(MinValue);
}

QString TSpinEdit::Text() const {
    return lineEdit()->text();
}

void TSpinEdit::setText(const QString& text) {
    lineEdit()->setText(text);
}

void TSpinEdit::stepBy(int steps) {
    const auto current = splintra::parseInteger(Text().toStdString()).value_or(0);
    const qint64 next =
        std::clamp<qint64>(qint64{current} + qint64{steps} * Increment,
                           std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setText(QString::number(next));
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
    return isReadOnly() ? StepNone : (StepUpEnabled | StepDownEnabled);
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto typable = [this](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7F || (c >= u'0' && c <= u'9') || c == u'+' ||
               c == u'-' || QString(c) == locale().decimalPoint();
    };
    // Shortcuts such as Ctrl+V are no typed characters: pasting is not filtered.
    const bool shortcut =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool allowed = !enter && (shortcut || std::all_of(text.begin(), text.end(), typable));
    if (!allowed) {
        event->accept();
        if (beep) beep();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

#include "SpinEdit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QWheelEvent>
#include <algorithm>
#include <limits>

#include "Naming.h"

TSpinEdit::TSpinEdit(QWidget* parent)
    : QAbstractSpinBox(parent), beep([] { QApplication::beep(); }) {
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { markIfNoNumber(); });
    lineEdit()->installEventFilter(this);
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

// The value is then MinValue: all records go into one file. The text stays as typed.
void TSpinEdit::markIfNoNumber() {
    const bool mark = !splintra::parseInteger(Text().toStdString()).has_value();
    if (mark == marked_) return;
    marked_ = mark;
    QPalette palette = QApplication::palette(lineEdit());
    if (mark) {
        palette.setColor(QPalette::Base, QColor(0xff, 0xd6, 0xd6));
        palette.setColor(QPalette::Text, QColor(0x80, 0x00, 0x00));
    }
    lineEdit()->setPalette(palette);
    setToolTip(mark ? QStringLiteral("Not a whole number: all QSO records will go into one file.")
                    : QString());
}

bool TSpinEdit::typable(const QString& text) const {
    return std::all_of(text.begin(), text.end(), [this](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7F || (c >= u'0' && c <= u'9') || c == u'+' ||
               c == u'-' || QString(c) == locale().decimalPoint();
    });
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // By one, whatever the modifiers: Qt's Ctrl+arrow would step by ten.
        if (!isReadOnly()) stepBy(key == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        event->ignore();
        return;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Ctrl (with or without Shift) makes a key a shortcut, never text: Ctrl+V, Ctrl+Z... With
    // any other modifiers (Alt, AltGr) the key inserts its text, which is judged like any other.
    const auto modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    const bool shortcut =
        modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    if (enter || (!shortcut && !typable(event->text()))) {
        event->accept();
        if (beep) beep();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

// Input methods send their text to the focused line edit itself.
bool TSpinEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::InputMethod) {
        const auto* input = static_cast<QInputMethodEvent*>(event);
        if (!typable(input->commitString()) || !typable(input->preeditString())) {
            if (beep) beep();
            return true;
        }
    }
    return QAbstractSpinBox::eventFilter(watched, event);
}

void TSpinEdit::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

// The text's own menu, without Qt's "Step up" and "Step down".
void TSpinEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = lineEdit()->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

/*
 * Holds a number as free text in a spin box and leaves its reading, stepping and judging to
 * number_box. The line edit's text is the only value kept, so typing, stepping and setText alike
 * reach markIfNoNumber through textChanged. Typed keys are filtered in keyPressEvent, input method
 * text in eventFilter.
 */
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

#include "NumberBox.h"

namespace number_box = splintra::window::number_box;

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent), beep([] { QApplication::beep(); }) {
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { markIfNoNumber(); });
    lineEdit()->installEventFilter(this);
}

int SpinEdit::Value() const {
    return number_box::value(Text().toStdString());
}

QString SpinEdit::Text() const {
    return lineEdit()->text();
}

void SpinEdit::setText(const QString& text) {
    lineEdit()->setText(text);
}

void SpinEdit::stepBy(int steps) {
    setText(QString::fromStdString(number_box::stepped(Text().toStdString(), steps)));
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    // Both directions stay enabled at any value, so any limit comes from number_box::stepped.
    return isReadOnly() ? StepNone : (StepUpEnabled | StepDownEnabled);
}

// The text stays as typed.
void SpinEdit::markIfNoNumber() {
    const bool mark = !number_box::isWholeNumber(Text().toStdString());
    // Palette and tooltip change only when the text turns from a number into none or back, not at
    // each key.
    if (mark == marked_) return;
    marked_ = mark;
    QPalette palette = QApplication::palette(lineEdit());
    if (mark) {
        palette.setColor(QPalette::Base, QColor(0xff, 0xd6, 0xd6));
        palette.setColor(QPalette::Text, QColor(0x80, 0x00, 0x00));
    }
    lineEdit()->setPalette(palette);
    setToolTip(mark ? QString::fromUtf8(number_box::noNumberTip()) : plainTip_);
}

void SpinEdit::setPlainTip(const QString& tip) {
    plainTip_ = tip;
    // While the mark shows, the tip is only stored; markIfNoNumber puts it up once the text is a
    // number again.
    if (!marked_) setToolTip(tip);
}

bool SpinEdit::typable(const QString& text) const {
    const QString point = locale().decimalPoint();
    const char32_t separator = point.isEmpty() ? U'.' : point.toUcs4().constFirst();
    const QList<uint> characters = text.toUcs4();
    // Empty text passes, so keys that insert nothing, such as Left or Home, still reach the base
    // class.
    return std::all_of(characters.begin(), characters.end(),
                       [separator](uint c) { return number_box::isTypable(c, separator); });
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // By one, whatever the modifiers: Qt's Ctrl+arrow would step by ten.
        if (!isReadOnly()) stepBy(key == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        // Ignored, the page keys go on to the parent widget instead of stepping by ten.
        event->ignore();
        return;
    }
    // Ctrl (with or without Shift) makes a key a shortcut, never text: Ctrl+V, Ctrl+Z... With
    // any other modifiers (Alt, AltGr) the key inserts its text, which is judged like any other.
    const auto modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    const bool shortcut =
        modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter is dropped with any modifiers, and accepting it keeps it from the parent.
    if (enter || (!shortcut && !typable(event->text()))) {
        event->accept();
        if (beep) beep();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

// Input methods send their text to the focused line edit itself.
bool SpinEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::InputMethod) {
        const auto* input = static_cast<QInputMethodEvent*>(event);
        if (!typable(input->commitString()) || !typable(input->preeditString())) {
            if (beep) beep();
            // Returning true drops the whole input event, so neither the committed nor the preedit
            // text reaches the line edit.
            return true;
        }
    }
    return QAbstractSpinBox::eventFilter(watched, event);
}

void SpinEdit::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

// The text's own menu, without Qt's "Step up" and "Step down".
void SpinEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = lineEdit()->createStandardContextMenu();
    // popup returns at once, so the menu must outlive this method and delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

#pragma once

#include <QAbstractSpinBox>
#include <functional>

/// A spin box over free text, by the rules of splintra::window::number_box. Only the up and down
/// arrow keys and the two small buttons step. A text that is no whole number is marked, with a
/// tooltip that says what it means, but left as it is.
class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT
  public:
    explicit SpinEdit(QWidget* parent = nullptr);

    /// The text as an integer, or the minimum (0) when it holds none.
    int Value() const;
    QString Text() const;
    void setText(const QString& text);

    /// Sounds when a typed key is dropped; tests replace it to observe.
    std::function<void()> beep;

    /// The tooltip while the text is a whole number.
    void setPlainTip(const QString& tip);

    /// Whether the text is marked as no whole number.
    bool marked() const { return marked_; }

    void stepBy(int steps) override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    StepEnabled stepEnabled() const override;

  private:
    bool typable(const QString& text) const;
    void markIfNoNumber();

    bool marked_ = false;
    QString plainTip_;
};

#pragma once

#include <windows.h>

#include <string>

/// The records-per-file box: an edit with an up-down buddy, by the rules of
/// splintra::window::number_box. Typed keys are filtered, pasting is not; the up and down arrow
/// keys and the two small buttons step by one; a text that is no whole number is drawn red with
/// a tooltip that says what it means.
class SpinEdit {
  public:
    /// Creates the edit and its buttons as children of `parent`.
    SpinEdit(HWND parent, HINSTANCE instance);

    HWND edit() const { return edit_; }
    HWND buttons() const { return buttons_; }

    /// Places the box at `r` within the parent, its buttons `buttonsWidth` wide at its right.
    void place(const RECT& r, HFONT font, int buttonsWidth);

    std::string Text() const;
    void setText(const std::string& text);
    /// The text as an integer, or 0 when it holds none.
    int Value() const;
    void setReadOnly(bool readOnly);

    /// The tooltip while the text is a whole number (UTF-8).
    void setPlainTip(const std::string& tip);

    /// Whether the text is marked as no whole number.
    bool marked() const { return marked_; }

    /// The parent's WM_NOTIFY from the buttons (UDN_DELTAPOS); true when handled.
    bool notified(const NMHDR& header);
    /// The parent's EN_CHANGE from the edit.
    void changed();
    /// The parent's WM_CTLCOLOREDIT or WM_CTLCOLORSTATIC for the edit: the brush for a marked
    /// text, or nullptr to draw it as usual.
    HBRUSH colour(HDC dc) const;

    ~SpinEdit();
    SpinEdit(const SpinEdit&) = delete;
    SpinEdit& operator=(const SpinEdit&) = delete;

  private:
    static LRESULT CALLBACK editProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    void stepBy(int steps);
    void showTip();
    bool readOnly() const;

    HWND edit_ = nullptr;
    HWND buttons_ = nullptr;
    HWND tooltip_ = nullptr;
    HBRUSH markBrush_ = nullptr;
    bool marked_ = false;
    std::string plainTip_;
};

/*
 * Runs a number field made of an edit, an up-down control and a tooltip, with the text in the edit
 * as the only copy of the value. Typed keys come in through the subclass procedure, which filters
 * them or turns arrows into steps; the parent must forward the buttons' notifications, the edit's
 * change notices and its colour requests. A change of text updates the mark, and the mark decides
 * both the tooltip and the colours. The number rules themselves come from number_box.
 */
#include "SpinEdit.h"

#include <commctrl.h>

#include "ControlIds.h"
#include "NumberBox.h"
#include "windows/WideNames.h"

namespace number_box = splintra::window::number_box;

namespace {

constexpr COLORREF kMarkBackground = RGB(0xff, 0xd6, 0xd6);
constexpr COLORREF kMarkText = RGB(0x80, 0x00, 0x00);

// Asked anew for each typed character, so a changed user setting counts at once. Only the first
// character of the separator is used; when the lookup fails, a point stands in.
char32_t decimalSeparator() {
    wchar_t separator[8] = {};
    if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) > 0)
        return separator[0];
    return U'.';
}

}  // namespace

SpinEdit::SpinEdit(HWND parent, HINSTANCE instance) {
    edit_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 0, 0,
                              parent, reinterpret_cast<HMENU>(kNumberBoxId), instance, nullptr);
    buttons_ = ::CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                                 reinterpret_cast<HMENU>(kNumberButtonsId), instance, nullptr);
    ::SetWindowSubclass(edit_, editProc, 0, reinterpret_cast<DWORD_PTR>(this));
    markBrush_ = ::CreateSolidBrush(kMarkBackground);

    tooltip_ =
        ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                          WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, instance, nullptr);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The tool is identified by the edit's handle and its parent, and showTip must name the same
    // pair to find it again. TTF_SUBCLASS lets the tooltip watch the edit's mouse messages itself,
    // so the parent relays none.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = parent;
    tool.uId = reinterpret_cast<UINT_PTR>(edit_);
    tool.lpszText = const_cast<wchar_t*>(L"");
    ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

SpinEdit::~SpinEdit() {
    if (edit_ != nullptr) {
        ::RemoveWindowSubclass(edit_, editProc, 0);
        ::RemovePropW(edit_, kNoNumberProperty);
    }
    if (tooltip_ != nullptr) ::DestroyWindow(tooltip_);
    ::DeleteObject(markBrush_);
}

// The buttons take the last `buttonsWidth` pixels of `r` and the edit the rest: from 100 to 160
// with buttons of 17, the edit is 43 wide and the buttons start at 143.
void SpinEdit::place(const RECT& r, HFONT font, int buttonsWidth) {
    ::SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const int height = r.bottom - r.top;
    ::MoveWindow(edit_, r.left, r.top, r.right - r.left - buttonsWidth, height, TRUE);
    ::MoveWindow(buttons_, r.right - buttonsWidth, r.top, buttonsWidth, height, TRUE);
    ::SendMessageW(buttons_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit_), 0);
}

std::string SpinEdit::Text() const {
    const int length = ::GetWindowTextLengthW(edit_);
    // One more than the length, for the terminating null; the resize then cuts to what was really
    // copied, as the reported length may be too large.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(edit_, text.data(), length + 1)));
    return splintra::narrow(text);
}

void SpinEdit::setText(const std::string& text) {
    ::SetWindowTextW(edit_, splintra::widen(text).c_str());
}

int SpinEdit::Value() const {
    return number_box::value(Text());
}

void SpinEdit::setReadOnly(bool readOnly) {
    ::SendMessageW(edit_, EM_SETREADONLY, readOnly, 0);
    ::EnableWindow(buttons_, !readOnly);
}

// The edit's own style bit is the state, set by EM_SETREADONLY, so there is no flag to keep in
// step.
bool SpinEdit::readOnly() const {
    return (::GetWindowLongW(edit_, GWL_STYLE) & ES_READONLY) != 0;
}

void SpinEdit::stepBy(int steps) {
    if (readOnly()) return;
    setText(number_box::stepped(Text(), steps));
    ::SendMessageW(edit_, EM_SETSEL, 0, -1);
}

bool SpinEdit::notified(const NMHDR& header) {
    if (header.hwndFrom != buttons_ || header.code != UDN_DELTAPOS) return false;
    // The buttons keep no position of their own: each press steps the text by one.
    const auto& delta = reinterpret_cast<const NMUPDOWN&>(header);
    // Only the sign counts: a delta of 5 from a held button still moves by one.
    stepBy(delta.iDelta > 0 ? 1 : -1);
    return true;
}

void SpinEdit::changed() {
    const bool mark = !number_box::isWholeNumber(Text());
    // Only a flip of the mark touches the property, the tooltip and the drawing.
    if (mark == marked_) return;
    marked_ = mark;
    if (mark) {
        ::SetPropW(edit_, kNoNumberProperty, reinterpret_cast<HANDLE>(1));
    } else {
        ::RemovePropW(edit_, kNoNumberProperty);
    }
    showTip();
    ::InvalidateRect(edit_, nullptr, TRUE);
}

void SpinEdit::setPlainTip(const std::string& tip) {
    plainTip_ = tip;
    showTip();
}

void SpinEdit::showTip() {
    // The warning goes before the plain tip, which stays in plainTip_ and returns once the mark is
    // gone. With no text at all the tooltip is switched off.
    const std::wstring tip = splintra::widen(marked_ ? number_box::noNumberTip() : plainTip_);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = ::GetParent(edit_);
    tool.uId = reinterpret_cast<UINT_PTR>(edit_);
    tool.lpszText = const_cast<wchar_t*>(tip.c_str());
    ::SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(tooltip_, TTM_ACTIVATE, !tip.empty(), 0);
}

HBRUSH SpinEdit::colour(HDC dc) const {
    if (!marked_) return nullptr;
    ::SetBkColor(dc, kMarkBackground);
    ::SetTextColor(dc, kMarkText);
    // The object keeps the brush and frees it in the destructor; the caller must not delete it.
    return markBrush_;
}

LRESULT CALLBACK SpinEdit::editProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<SpinEdit*>(data);
    switch (message) {
        case WM_GETDLGCODE:
            // Enter reaches the box, which drops it with a beep, rather than the dialog manager.
            if (lParam != 0 && reinterpret_cast<const MSG*>(lParam)->message == WM_KEYDOWN &&
                reinterpret_cast<const MSG*>(lParam)->wParam == VK_RETURN)
                return DLGC_WANTALLKEYS | ::DefSubclassProc(window, message, wParam, lParam);
            break;
        case WM_KEYDOWN:
            if (wParam == VK_UP || wParam == VK_DOWN) {
                // By one, whatever the modifiers.
                self->stepBy(wParam == VK_UP ? 1 : -1);
                return 0;
            }
            break;
        case WM_CHAR:
            if (!self->readOnly() &&
                !number_box::isTypable(static_cast<char32_t>(wParam), decimalSeparator())) {
                ::MessageBeep(MB_OK);
                return 0;
            }
            break;
        case WM_MOUSEWHEEL:
            return 0;
        default:
            break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

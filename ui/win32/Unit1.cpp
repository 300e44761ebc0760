/*
 * Builds the main window from system controls, lays them out for the DPI and connects them to
 * session_. Input goes from messageLoop or processEvents through dispatch to windowProc and
 * handleMessage, whose click handlers read the controls and call the session; the session's
 * answers come back through calls such as runStarted, showProgress and runEnded. Since
 * processEvents handles messages in the middle of a run, a handler may be entered while one is
 * under way. The controls hold the user's choices, and window_ is null before creation is done and
 * after WM_DESTROY, which several methods test.
 */
#include "Unit1.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "Boxes.h"
#include "ControlIds.h"
#include "FormLayout.h"
#include "NumberBox.h"
#include "PanelOptions.h"
#include "WindowClass.h"
#include "WindowTexts.h"
#include "windows/WideNames.h"

using splintra::narrow;
using splintra::widen;
using splintra::window::SummaryChoice;

namespace {

// No sizing border and no maximize box, so the user cannot resize the window. adjustForFrame
// computes the frame from these same values, so window and calculation must share them.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kExStyle = 0;
using splintra::window::kFormHeight;
using splintra::window::kFormWidth;
using splintra::window::kPanelHeight;

// Windows 10's per-monitor calls, looked up so that the program still starts on older systems.
template <typename Function>
Function user32(const char* name) {
    // Null when the system's user32.dll has no such function; both callers test for it and fall
    // back.
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name)));
}

// The lookup runs once, being static. Without the per-window call the whole screen's DPI is taken,
// which does not tell monitors apart.
UINT dpiOf(HWND window) {
    static const auto forWindow = user32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    if (forWindow != nullptr) return forWindow(window);
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

// Turns a client rectangle into the window rectangle around it. Left and top become negative, so
// callers must take right minus left: 400 pixels with borders of 8 become -8 to 408, thus 416.
void adjustForFrame(RECT& r, UINT dpi) {
    static const auto forDpi =
        user32<BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    if (forDpi != nullptr) {
        forDpi(&r, kStyle, FALSE, kExStyle, dpi);
    } else {
        ::AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
    }
}

std::wstring windowText(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

}  // namespace

// The order matters: the class before the window, the window before its DPI and its children, the
// number box before the tab order that names it, and the controls before layOut and FormCreate,
// which use them.
TForm1::TForm1(HINSTANCE instance) : instance_(instance) {
    registerWindowClass(
        kFormClassName, windowProc, instance,
        static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                        ::GetSystemMetrics(SM_CXICON),
                                        ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR)),
        static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                        ::GetSystemMetrics(SM_CXSMICON),
                                        ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR)));
    // `this` travels in the creation data for windowProc to pick up. The size is provisional,
    // since the DPI is known only once the window exists; show sets the real one.
    window_ = ::CreateWindowExW(
        kExStyle, kFormClassName, widen(splintra::window::kWindowCaption).c_str(), kStyle,
        CW_USEDEFAULT, CW_USEDEFAULT, kFormWidth, kFormHeight, nullptr, nullptr, instance, this);
    dpi_ = dpiOf(window_);

    using namespace splintra::window;
    // Every control of the form, made as its part asks; the panel's hidden until it opens.
    struct Made {
        Part part;
        HWND* window;
        const wchar_t* kind;
        DWORD style;
        int id;
        DWORD exStyle;
    };
    const DWORD push = WS_TABSTOP | BS_PUSHBUTTON;
    const DWORD box = WS_TABSTOP | ES_AUTOHSCROLL;
    const Made made[] = {
        {Part::SourceLabel, &Label1, WC_STATICW, SS_LEFTNOWORDWRAP, kLabel1, 0},
        {Part::SourceBox, &Edit1, WC_EDITW, box, kEdit1, WS_EX_CLIENTEDGE},
        {Part::Browse, &Button1, WC_BUTTONW, push, kButton1, 0},
        {Part::Info, &Button2, WC_BUTTONW, push, kButton2, 0},
        {Part::End, &Button3, WC_BUTTONW, push, kButton3, 0},
        {Part::Start, &Button4, WC_BUTTONW, push, kButton4, 0},
        {Part::Progress, &ProgressBar1, PROGRESS_CLASSW, 0, kProgressBar1, 0},
        {Part::RecordsLabel, &Label2, WC_STATICW, SS_LEFT, kLabel2, 0},
        {Part::OptionsToggle, &Button5, WC_BUTTONW, WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE,
         kButton5, 0},
        {Part::SizeLabel, &Label3, WC_STATICW, SS_LEFTNOWORDWRAP, kLabel3, 0},
        {Part::SizeBox, &Edit2, WC_EDITW, box, kEdit2, WS_EX_CLIENTEDGE},
        {Part::SizeUnit, &ComboBox1, WC_COMBOBOXW, WS_TABSTOP | CBS_DROPDOWNLIST, kComboBox1, 0},
        {Part::GroupsLabel, &Label4, WC_STATICW, SS_LEFTNOWORDWRAP, kLabel4, 0},
        {Part::GroupsBox, &ComboBox2, WC_COMBOBOXW, WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL,
         kComboBox2, 0},
        {Part::FolderLabel, &Label5, WC_STATICW, SS_LEFTNOWORDWRAP, kLabel5, 0},
        {Part::FolderBox, &Edit3, WC_EDITW, box, kEdit3, WS_EX_CLIENTEDGE},
        {Part::FolderBrowse, &Button6, WC_BUTTONW, push, kButton6, 0},
        {Part::Repair, &CheckBox1, WC_BUTTONW, WS_TABSTOP | BS_AUTOCHECKBOX, kCheckBox1, 0},
        {Part::Preview, &Button7, WC_BUTTONW, push, kButton7, 0},
        {Part::Check, &Button8, WC_BUTTONW, push, kButton8, 0},
    };
    for (const Made& m : made) {
        const PartForm& form = formOf(m.part);
        // Not visible yet: Button5Click shows the panel's controls, and showProgress the bar.
        const DWORD visible = form.inPanel || m.part == Part::Progress ? 0 : WS_VISIBLE;
        *m.window = ::CreateWindowExW(
            m.exStyle, m.kind, widen(form.caption).c_str(), WS_CHILD | visible | m.style, 0, 0, 0,
            0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(m.id)), instance_, nullptr);
    }
    ::SetWindowTextW(Edit1, L"Edit1");  // the design text, replaced by FormCreate
    SpinEdit1 = std::make_unique<TSpinEdit>(window_, instance_);
    // The dialog manager tabs in the order of the windows: the form's tab order, below the rest.
    for (const Part part : kTabOrder) {
        ::SetWindowPos(windowOf(part), HWND_BOTTOM, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (part == Part::NumberBox)
            ::SetWindowPos(SpinEdit1->buttons(), HWND_BOTTOM, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // The order of the entries counts: panelOptions reports the chosen index, not the label.
    for (const SizeUnit& unit : sizeUnits())
        ::SendMessageW(ComboBox1, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(widen(unit.label).c_str()));
    ::SendMessageW(ComboBox1, CB_SETCURSEL, 1, 0);  // MB
    // This box can be typed in, so panelOptions reads its text, which need not be one of these
    // labels.
    for (const GroupChoice& choice : groupChoices())
        ::SendMessageW(ComboBox2, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(widen(choice.label).c_str()));
    ::SendMessageW(ProgressBar1, PBM_SETRANGE32, 0, 100);
    ::DragAcceptFiles(window_, TRUE);
    layOut();
    FormCreate();
}

// SpinEdit1 goes first, as its destructor takes the subclass off the edit and destroying window_
// takes the edit with it. After WM_DESTROY window_ is null, so DestroyWindow is not called on it
// again. The font goes last, when the controls that draw with it are gone.
TForm1::~TForm1() {
    SpinEdit1.reset();
    if (window_ != nullptr) ::DestroyWindow(window_);
    if (font_ != nullptr) ::DeleteObject(font_);
}

void TForm1::FormCreate() {
    ::SetWindowTextW(Edit1, L"");
    ::ShowWindow(ProgressBar1, SW_HIDE);
    SpinEdit1->setText(splintra::window::number_box::kDefaultText);
}

void TForm1::layOut() {
    // Kept until the end: the controls draw with the old font until each has been given the new
    // one.
    const HFONT old = font_;
    LOGFONTW face{};
    // A negative height asks for the character height, here 8 points: 11 pixels at 96 DPI, 16 at
    // 144.
    face.lfHeight = -::MulDiv(8, static_cast<int>(dpi_), 72);
    face.lfCharSet = DEFAULT_CHARSET;
    wcscpy_s(face.lfFaceName, L"MS Shell Dlg 2");
    font_ = ::CreateFontIndirectW(&face);
    // From design pixels at 96 DPI to real ones, rounded to the nearest: 17 at 144 DPI is 25.5, so
    // 26.
    auto scale = [this](int pixels) { return ::MulDiv(pixels, static_cast<int>(dpi_), 96); };

    // Label1 as wide as its text needs, at least as designed; Label2 a little wider and taller
    // than designed, so that its two lines show whole in the system's font.
    SIZE label1{};
    const HDC dc = ::GetDC(Label1);
    // A fresh device context has the system's default font, so the measure needs font_ selected;
    // the previous one goes back before the release.
    const HGDIOBJ previous = ::SelectObject(dc, font_);
    const std::wstring text = windowText(Label1);
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &label1);
    ::SelectObject(dc, previous);
    ::ReleaseDC(Label1, dc);

    for (const splintra::window::PartForm& part : splintra::window::kFormParts) {
        using splintra::window::Part;
        if (part.part == Part::NumberBox) continue;  // placed with its buttons, below
        const HWND window = windowOf(part.part);
        ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        // Mixed units from here on: width is already in real pixels, because the measured label
        // is, while height and top stay in design pixels until MoveWindow.
        int width = scale(part.width), height = part.height;
        int top = part.inPanel ? splintra::window::kPanelTop + part.top : part.top;
        if (part.part == Part::SourceLabel)
            width = std::max(width, static_cast<int>(label1.cx) + scale(2));
        if (part.part == Part::RecordsLabel) ++height;
        // A combo box's height holds its drop-down list.
        if (part.part == Part::SizeUnit || part.part == Part::GroupsBox) height = 200;
        // The bar sits on the bottom edge of the client area, so it moves down by kPanelHeight
        // when the panel opens.
        if (part.part == Part::Progress) top = clientHeight() - part.height;
        ::MoveWindow(window, scale(part.left), scale(top), width, scale(height), TRUE);
    }
    const splintra::window::PartForm& number =
        splintra::window::formOf(splintra::window::Part::NumberBox);
    // The edges are scaled, not the width, so rounding does not add up: at 144 DPI left 5 and
    // width 5 end at 15, where scaling each alone gives 8 + 8 = 16.
    SpinEdit1->place({scale(number.left), scale(number.top), scale(number.left + number.width),
                      scale(number.top + number.height)},
                     font_, scale(17));
    if (old != nullptr) ::DeleteObject(old);
}

// In design pixels, not scaled. The check state of Button5 is the only record of whether the panel
// is open; a null Button5 counts as closed.
int TForm1::clientHeight() const {
    const bool open =
        Button5 != nullptr && ::SendMessageW(Button5, BM_GETCHECK, 0, 0) == BST_CHECKED;
    return open ? kFormHeight + kPanelHeight : kFormHeight;
}

void TForm1::fitFrame() {
    RECT frame{0, 0, ::MulDiv(kFormWidth, static_cast<int>(dpi_), 96),
               ::MulDiv(clientHeight(), static_cast<int>(dpi_), 96)};
    adjustForFrame(frame, dpi_);
    ::SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

void TForm1::show(int showCommand) {
    RECT frame{0, 0, ::MulDiv(kFormWidth, static_cast<int>(dpi_), 96),
               ::MulDiv(clientHeight(), static_cast<int>(dpi_), 96)};
    adjustForFrame(frame, dpi_);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    // The work area leaves out the taskbar. A window 420 wide on a work area of 1920 gets (1920 -
    // 420) / 2 = 750 pixels on its left.
    const RECT& work = monitor.rcWork;
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    ::SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
                   work.top + (work.bottom - work.top - height) / 2, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(window_, showCommand);
    ::UpdateWindow(window_);
    ::SetFocus(Edit1);
}

void TForm1::setSource(const std::string& path) {
    ::SetWindowTextW(Edit1, widen(path).c_str());
}

std::string TForm1::sourceText() const {
    return narrow(windowText(Edit1));
}

// Stops at WM_QUIT, for which GetMessage returns 0, and also at its error value -1. After WM_QUIT
// the result is the code that WM_DESTROY gave PostQuitMessage.
int TForm1::messageLoop() {
    MSG msg{};
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) dispatch(msg);
    return static_cast<int>(msg.wParam);
}

void TForm1::dispatch(MSG& msg) {
    // Return on a focused button presses it, as Space does.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        const HWND focus = ::GetFocus();
        for (HWND button :
             {Button1, Button2, Button3, Button4, Button5, Button6, Button7, Button8}) {
            // BM_CLICK makes the button notify this window before SendMessage returns, so the
            // whole click handler runs in here. A disabled button falls through to the dialog
            // manager.
            if (focus == button && ::IsWindowEnabled(button)) {
                ::SendMessageW(button, BM_CLICK, 0, 0);
                return;
            }
        }
    }
    // IsDialogMessageW has already translated and dispatched what it accepts, so such a message
    // must not go on. It is not asked once window_ is null.
    if (window_ != nullptr && ::IsDialogMessageW(window_, &msg)) return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

void TForm1::Button1Click() {
    if (session_.running()) return;
    if (boxes::openSource(window_, lastFileName_)) ::SetWindowTextW(Edit1, lastFileName_.c_str());
}

void TForm1::Button2Click() {
    boxes::about(window_);
}

// By way of WM_CLOSE, so that End and the close box ask the session alike; destroying the window
// here would skip closeRequested.
void TForm1::Button3Click() {
    ::SendMessageW(window_, WM_CLOSE, 0, 0);
}

void TForm1::Button4Click() {
    // Value is 0 when the box holds no integer; nothing is checked here, so judging the inputs is
    // left to the session.
    session_.start(sourceText(), SpinEdit1->Value(), panelOptions());
}

void TForm1::Button5Click() {
    // BS_AUTOCHECKBOX has flipped the button before the click is reported, so the state read is
    // the new one. layOut and fitFrame read it again through clientHeight.
    const bool open = ::SendMessageW(Button5, BM_GETCHECK, 0, 0) == BST_CHECKED;
    for (const splintra::window::PartForm& part : splintra::window::kFormParts)
        if (part.inPanel) ::ShowWindow(windowOf(part.part), open ? SW_SHOW : SW_HIDE);
    layOut();
    fitFrame();
    SpinEdit1->setPlainTip(open ? splintra::window::kNoRecordLimitTip : "");
}

void TForm1::Button6Click() {
    std::wstring folder = windowText(Edit3);
    if (boxes::chooseFolder(window_, folder)) ::SetWindowTextW(Edit3, folder.c_str());
}

void TForm1::Button7Click() {
    session_.preview(sourceText(), SpinEdit1->Value(), panelOptions());
}

void TForm1::Button8Click() {
    session_.check(sourceText());
}

// Filled by position, so the order must match the members of PanelOptions. The fields are read
// even when the panel is closed; the first value tells whether it is open. The unit's index is
// CB_ERR, -1, when nothing is selected.
splintra::window::PanelOptions TForm1::panelOptions() const {
    return {::SendMessageW(Button5, BM_GETCHECK, 0, 0) == BST_CHECKED,
            narrow(windowText(Edit2)),
            static_cast<int>(::SendMessageW(ComboBox1, CB_GETCURSEL, 0, 0)),
            narrow(windowText(ComboBox2)),
            narrow(windowText(Edit3)),
            ::SendMessageW(CheckBox1, BM_GETCHECK, 0, 0) == BST_CHECKED};
}

LRESULT CALLBACK TForm1::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE brings the form's address from CreateWindowExW; it is stored with the window for
    // the messages that follow.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // There is no form yet for messages before WM_NCCREATE, and window_ is null until
    // CreateWindowExW returns and again after WM_DESTROY; all these get the default handling.
    if (form == nullptr || form->window_ == nullptr)
        return ::DefWindowProcW(window, message, wParam, lParam);
    return form->handleMessage(message, wParam, lParam);
}

LRESULT TForm1::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                switch (LOWORD(wParam)) {
                    case kButton1:
                        Button1Click();
                        return 0;
                    case kButton2:
                        Button2Click();
                        return 0;
                    case kButton3:
                        Button3Click();
                        return 0;
                    case kButton4:
                        Button4Click();
                        return 0;
                    case kButton5:
                        Button5Click();
                        return 0;
                    case kButton6:
                        Button6Click();
                        return 0;
                    case kButton7:
                        Button7Click();
                        return 0;
                    case kButton8:
                        Button8Click();
                        return 0;
                    default:
                        break;
                }
            }
            if (LOWORD(wParam) == kSpinEdit1 && HIWORD(wParam) == EN_CHANGE) SpinEdit1->changed();
            return 0;
        case WM_NOTIFY:
            // SpinEdit1 is null while the number box is still being made, when its windows can
            // already send messages. TRUE keeps the up-down control from changing its own
            // position.
            if (SpinEdit1 && SpinEdit1->notified(*reinterpret_cast<const NMHDR*>(lParam)))
                return TRUE;
            break;
        case WM_CTLCOLOREDIT:
        // A read-only edit asks with this message instead of WM_CTLCOLOREDIT, so the mark stays
        // during a run.
        case WM_CTLCOLORSTATIC:
            if (SpinEdit1 && reinterpret_cast<HWND>(lParam) == SpinEdit1->edit()) {
                if (HBRUSH brush = SpinEdit1->colour(reinterpret_cast<HDC>(wParam)))
                    return reinterpret_cast<LRESULT>(brush);
            }
            break;
        case WM_DROPFILES: {
            // A file dragged from Explorer becomes the source.
            const auto drop = reinterpret_cast<HDROP>(wParam);
            // 0xFFFFFFFF asks for the number of files; several at once are ignored, as is a drop
            // during a run. DragFinish below frees the drop in either case.
            if (!session_.running() && ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
                std::wstring name(::DragQueryFileW(drop, 0, nullptr, 0) + 1, L'\0');
                name.resize(::DragQueryFileW(drop, 0, name.data(), static_cast<UINT>(name.size())));
                ::SetWindowTextW(Edit1, name.c_str());
            }
            ::DragFinish(drop);
            return 0;
        }
        case WM_CLOSE:
            // A run goes on to its end and shows its summary; the window closes after it.
            if (session_.closeRequested()) ::DestroyWindow(window_);
            return 0;
        case WM_QUERYENDSESSION:
            // The session ends: a run stops at once, leaving only its complete files.
            if (session_.running()) session_.terminate();
            return TRUE;
        case WM_ENDSESSION:
            if (wParam != 0 && session_.terminate()) ::DestroyWindow(window_);
            return 0;
        case WM_DPICHANGED: {
            // Must come before layOut, which scales by dpi_. The system's suggested rectangle then
            // sets place and size, so fitFrame is not called.
            dpi_ = HIWORD(wParam);
            layOut();
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            ::SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                           suggested->right - suggested->left, suggested->bottom - suggested->top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_DESTROY:
            // Cleared first, so the last messages go to the default handling and runEnded,
            // closeWindow and dispatch see that the window is gone.
            window_ = nullptr;
            ::PostQuitMessage(exitCode_);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

void TForm1::runStarted() {
    // Read before the controls are disabled, as a window that is disabled loses the focus.
    focusBeforeStart_ = ::GetFocus();
    actDuringRun(false);
}

// During a run only End, the close box and Info act.
void TForm1::actDuringRun(bool act) {
    using splintra::window::DuringRun;
    for (const splintra::window::PartForm& part : splintra::window::kFormParts) {
        if (part.duringRun == DuringRun::Waits) ::EnableWindow(windowOf(part.part), act);
        if (part.duringRun != DuringRun::ReadOnly) continue;
        if (part.part == splintra::window::Part::NumberBox) {
            // Through SpinEdit1, as its buttons must be disabled along with the text.
            SpinEdit1->setReadOnly(!act);
        } else {
            ::SendMessageW(windowOf(part.part), EM_SETREADONLY, !act, 0);
        }
    }
}

// Finds a control's handle for the loops over kFormParts and kTabOrder. There is no default case,
// so a compiler can warn of a Part left out; the number box gives null until SpinEdit1 exists.
HWND TForm1::windowOf(splintra::window::Part part) const {
    using splintra::window::Part;
    switch (part) {
        case Part::SourceLabel:
            return Label1;
        case Part::SourceBox:
            return Edit1;
        case Part::Browse:
            return Button1;
        case Part::Info:
            return Button2;
        case Part::End:
            return Button3;
        case Part::Start:
            return Button4;
        case Part::Progress:
            return ProgressBar1;
        case Part::RecordsLabel:
            return Label2;
        case Part::NumberBox:
            return SpinEdit1 ? SpinEdit1->edit() : nullptr;
        case Part::OptionsToggle:
            return Button5;
        case Part::SizeLabel:
            return Label3;
        case Part::SizeBox:
            return Edit2;
        case Part::SizeUnit:
            return ComboBox1;
        case Part::GroupsLabel:
            return Label4;
        case Part::GroupsBox:
            return ComboBox2;
        case Part::FolderLabel:
            return Label5;
        case Part::FolderBox:
            return Edit3;
        case Part::FolderBrowse:
            return Button6;
        case Part::Repair:
            return CheckBox1;
        case Part::Preview:
            return Button7;
        case Part::Check:
            return Button8;
    }
    return nullptr;
}

// The range goes first, since the position is clamped to it: 25 of 50 steps fills half the bar.
// SW_SHOWNA shows it without activating it.
void TForm1::showProgress(int position, int steps) {
    ::SendMessageW(ProgressBar1, PBM_SETRANGE32, 0, steps);
    ::SendMessageW(ProgressBar1, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    ::ShowWindow(ProgressBar1, SW_SHOWNA);
}

void TForm1::hideProgress() {
    ::ShowWindow(ProgressBar1, SW_HIDE);
}

void TForm1::processEvents() {
    MSG msg{};
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PM_REMOVE has taken the quit out. The return is needed as well: another turn would meet
        // the posted quit again, without end.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside the run
            return;
        }
        dispatch(msg);
    }
}

void TForm1::runEnded() {
    if (window_ == nullptr) return;
    // Before SetFocus: a disabled control cannot take the focus.
    actDuringRun(true);
    if (focusBeforeStart_ != nullptr && ::IsWindow(focusBeforeStart_))
        ::SetFocus(focusBeforeStart_);
}

void TForm1::showError(const std::string& text) {
    boxes::error(window_, text);
}

void TForm1::showErrorReport(const std::string& text, const std::string& detail) {
    boxes::errorReport(window_, text, detail);
}

// The user's answer goes back unchanged, so what follows from it is decided by the caller.
SummaryChoice TForm1::askSummary(const std::string& text, const std::string& caption,
                                 bool offerRemoval) {
    return boxes::summary(window_, text, caption, offerRemoval);
}

bool TForm1::showPreview(const std::vector<splintra::FileReport>& files, const std::string& text) {
    return boxes::preview(window_, files, text);
}

void TForm1::showFindings(const std::vector<splintra::window::FindingRow>& rows,
                          const std::string& summary) {
    boxes::findings(window_, rows, summary);
}

bool TForm1::askYesNo(const std::string& question) {
    return boxes::askYesNo(window_, question);
}

void TForm1::showFolder(const std::string& folder, const std::string& firstFile) {
    boxes::showInExplorer(folder, firstFile);
}

// Does not ask closeRequested as WM_CLOSE does. DestroyWindow sends WM_DESTROY before it returns,
// so window_ is null afterwards and a second call does nothing.
void TForm1::closeWindow() {
    if (window_ != nullptr) ::DestroyWindow(window_);
}

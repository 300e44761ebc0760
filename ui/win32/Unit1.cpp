#include "Unit1.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "Boxes.h"
#include "ControlIds.h"
#include "NumberBox.h"
#include "PanelOptions.h"
#include "WindowClass.h"
#include "WindowTexts.h"
#include "windows/WideNames.h"

using splintra::narrow;
using splintra::widen;
using splintra::window::SummaryChoice;

namespace {

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kExStyle = 0;
constexpr int kClientWidth = 398, kClientHeight = 125;  // at 96 DPI
constexpr int kPanelTop = 112, kPanelHeight = 90;       // the options panel

// Windows 10's per-monitor calls, looked up so that the program still starts on older systems.
template <typename Function>
Function user32(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name)));
}

UINT dpiOf(HWND window) {
    static const auto forWindow = user32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    if (forWindow != nullptr) return forWindow(window);
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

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

TForm1::TForm1(HINSTANCE instance) : instance_(instance) {
    registerWindowClass(
        kFormClassName, windowProc, instance,
        static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                        ::GetSystemMetrics(SM_CXICON),
                                        ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR)),
        static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                        ::GetSystemMetrics(SM_CXSMICON),
                                        ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR)));
    window_ =
        ::CreateWindowExW(kExStyle, kFormClassName, widen(splintra::window::kWindowCaption).c_str(),
                          kStyle, CW_USEDEFAULT, CW_USEDEFAULT, kClientWidth, kClientHeight,
                          nullptr, nullptr, instance, this);
    dpi_ = dpiOf(window_);

    // Created in the tab order: Edit1, Browse, Info, End, Start, the bar, the number box.
    auto control = [this](const wchar_t* kind, const wchar_t* text, DWORD style, int id,
                          DWORD exStyle = 0) {
        return ::CreateWindowExW(exStyle, kind, text, WS_CHILD | style, 0, 0, 0, 0, window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_,
                                 nullptr);
    };
    Label1 = control(WC_STATICW, L"Source file:", WS_VISIBLE | SS_LEFTNOWORDWRAP, kLabel1);
    Edit1 = control(WC_EDITW, L"Edit1", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, kEdit1,
                    WS_EX_CLIENTEDGE);
    Button1 = control(WC_BUTTONW, L"Browse", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kButton1);
    Button2 = control(WC_BUTTONW, L"Info", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kButton2);
    Button3 = control(WC_BUTTONW, L"End", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kButton3);
    Button4 = control(WC_BUTTONW, L"Start", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kButton4);
    ProgressBar1 = control(PROGRESS_CLASSW, L"", 0, kProgressBar1);
    Label2 = control(WC_STATICW, L"QSOs' Number in one file", WS_VISIBLE | SS_LEFT, kLabel2);
    SpinEdit1 = std::make_unique<TSpinEdit>(window_, instance_);
    using namespace splintra::window;
    Button5 = control(WC_BUTTONW, widen(kOptionsCaption).c_str(),
                      WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE, kButton5);
    // The panel's controls, hidden until it opens.
    Label3 = control(WC_STATICW, widen(kSizeLabel).c_str(), SS_LEFTNOWORDWRAP, kLabel3);
    Edit2 = control(WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, kEdit2, WS_EX_CLIENTEDGE);
    ComboBox1 = control(WC_COMBOBOXW, L"", WS_TABSTOP | CBS_DROPDOWNLIST, kComboBox1);
    Label4 = control(WC_STATICW, widen(kGroupsLabel).c_str(), SS_LEFTNOWORDWRAP, kLabel4);
    ComboBox2 = control(WC_COMBOBOXW, L"", WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL, kComboBox2);
    Label5 = control(WC_STATICW, widen(kFolderLabel).c_str(), SS_LEFTNOWORDWRAP, kLabel5);
    Edit3 = control(WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, kEdit3, WS_EX_CLIENTEDGE);
    Button6 = control(WC_BUTTONW, L"Browse...", WS_TABSTOP | BS_PUSHBUTTON, kButton6);
    Button7 =
        control(WC_BUTTONW, widen(kPreviewCaption).c_str(), WS_TABSTOP | BS_PUSHBUTTON, kButton7);
    Button8 =
        control(WC_BUTTONW, widen(kCheckCaption).c_str(), WS_TABSTOP | BS_PUSHBUTTON, kButton8);
    for (const SizeUnit& unit : sizeUnits())
        ::SendMessageW(ComboBox1, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(widen(unit.label).c_str()));
    ::SendMessageW(ComboBox1, CB_SETCURSEL, 1, 0);  // MB
    for (const GroupChoice& choice : groupChoices())
        ::SendMessageW(ComboBox2, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(widen(choice.label).c_str()));
    ::SendMessageW(ProgressBar1, PBM_SETRANGE32, 0, 100);
    ::DragAcceptFiles(window_, TRUE);
    layOut();
    FormCreate();
}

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
    const HFONT old = font_;
    LOGFONTW face{};
    face.lfHeight = -::MulDiv(8, static_cast<int>(dpi_), 72);
    face.lfCharSet = DEFAULT_CHARSET;
    wcscpy_s(face.lfFaceName, L"MS Shell Dlg 2");
    font_ = ::CreateFontIndirectW(&face);
    auto scale = [this](int pixels) { return ::MulDiv(pixels, static_cast<int>(dpi_), 96); };

    // Label1 as wide as its text needs, at least as designed; Label2 a little wider and taller
    // than designed, so that its two lines show whole in the system's font.
    SIZE label1{};
    const HDC dc = ::GetDC(Label1);
    const HGDIOBJ previous = ::SelectObject(dc, font_);
    const std::wstring text = windowText(Label1);
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &label1);
    ::SelectObject(dc, previous);
    ::ReleaseDC(Label1, dc);

    struct Place {
        HWND window;
        int left, top, width, height;
    };
    const Place places[] = {
        {Label1, 16, 0, 53, 13},
        {Edit1, 16, 16, 265, 21},
        {Button1, 304, 16, 75, 25},
        {Label2, 16, 48, 86, 26},
        {Button4, 208, 56, 75, 49},
        {Button2, 304, 56, 75, 21},
        {Button3, 304, 84, 75, 21},
        {Button5, 104, 80, 89, 22},
        {Label3, 16, kPanelTop + 8, 100, 13},
        {Edit2, 120, kPanelTop + 4, 73, 21},
        {ComboBox1, 200, kPanelTop + 4, 60, 200},
        {Button7, 304, kPanelTop + 2, 75, 25},
        {Button8, 304, kPanelTop + 30, 75, 25},
        {Label4, 16, kPanelTop + 36, 100, 13},
        {ComboBox2, 120, kPanelTop + 32, 161, 200},
        {Label5, 16, kPanelTop + 64, 100, 13},
        {Edit3, 120, kPanelTop + 60, 161, 21},
        {Button6, 304, kPanelTop + 58, 75, 25},
        {ProgressBar1, 0, clientHeight() - 10, 398, 10},
    };
    for (const Place& p : places) {
        ::SendMessageW(p.window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        int width = scale(p.width);
        if (p.window == Label1) width = std::max(width, static_cast<int>(label1.cx) + scale(2));
        ::MoveWindow(p.window, scale(p.left), scale(p.top), width, scale(p.height), TRUE);
    }
    SpinEdit1->place({scale(16), scale(80), scale(16 + 73), scale(80 + 22)}, font_, scale(17));
    if (old != nullptr) ::DeleteObject(old);
}

int TForm1::clientHeight() const {
    const bool open =
        Button5 != nullptr && ::SendMessageW(Button5, BM_GETCHECK, 0, 0) == BST_CHECKED;
    return open ? kClientHeight + kPanelHeight : kClientHeight;
}

void TForm1::fitFrame() {
    RECT frame{0, 0, ::MulDiv(kClientWidth, static_cast<int>(dpi_), 96),
               ::MulDiv(clientHeight(), static_cast<int>(dpi_), 96)};
    adjustForFrame(frame, dpi_);
    ::SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

void TForm1::show(int showCommand) {
    RECT frame{0, 0, ::MulDiv(kClientWidth, static_cast<int>(dpi_), 96),
               ::MulDiv(clientHeight(), static_cast<int>(dpi_), 96)};
    adjustForFrame(frame, dpi_);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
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
            if (focus == button && ::IsWindowEnabled(button)) {
                ::SendMessageW(button, BM_CLICK, 0, 0);
                return;
            }
        }
    }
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

void TForm1::Button3Click() {
    ::SendMessageW(window_, WM_CLOSE, 0, 0);
}

void TForm1::Button4Click() {
    session_.start(sourceText(), SpinEdit1->Value(), panelOptions());
}

void TForm1::Button5Click() {
    const bool open = ::SendMessageW(Button5, BM_GETCHECK, 0, 0) == BST_CHECKED;
    for (HWND control :
         {Label3, Edit2, ComboBox1, Label4, ComboBox2, Label5, Edit3, Button6, Button7, Button8})
        ::ShowWindow(control, open ? SW_SHOW : SW_HIDE);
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

splintra::window::PanelOptions TForm1::panelOptions() const {
    return {::SendMessageW(Button5, BM_GETCHECK, 0, 0) == BST_CHECKED, narrow(windowText(Edit2)),
            static_cast<int>(::SendMessageW(ComboBox1, CB_GETCURSEL, 0, 0)),
            narrow(windowText(ComboBox2)), narrow(windowText(Edit3))};
}

LRESULT CALLBACK TForm1::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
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
            if (SpinEdit1 && SpinEdit1->notified(*reinterpret_cast<const NMHDR*>(lParam)))
                return TRUE;
            break;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            if (SpinEdit1 && reinterpret_cast<HWND>(lParam) == SpinEdit1->edit()) {
                if (HBRUSH brush = SpinEdit1->colour(reinterpret_cast<HDC>(wParam)))
                    return reinterpret_cast<LRESULT>(brush);
            }
            break;
        case WM_DROPFILES: {
            // A file dragged from Explorer becomes the source.
            const auto drop = reinterpret_cast<HDROP>(wParam);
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
            dpi_ = HIWORD(wParam);
            layOut();
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            ::SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                           suggested->right - suggested->left, suggested->bottom - suggested->top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_DESTROY:
            window_ = nullptr;
            ::PostQuitMessage(exitCode_);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

void TForm1::runStarted() {
    focusBeforeStart_ = ::GetFocus();
    actDuringRun(false);
}

// During a run only End, the close box and Info act.
void TForm1::actDuringRun(bool act) {
    ::SendMessageW(Edit1, EM_SETREADONLY, !act, 0);
    for (HWND control :
         {Button1, Button4, Button5, Edit2, ComboBox1, ComboBox2, Edit3, Button6, Button7, Button8})
        ::EnableWindow(control, act);
    SpinEdit1->setReadOnly(!act);
}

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
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside the run
            return;
        }
        dispatch(msg);
    }
}

void TForm1::runEnded() {
    if (window_ == nullptr) return;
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

void TForm1::closeWindow() {
    if (window_ != nullptr) ::DestroyWindow(window_);
}

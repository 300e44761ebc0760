/*
 * Builds and runs the program's main window with plain Win32 calls. The constructor makes the
 * controls from the table of form parts, and layOut sizes them for the current DPI and font.
 * Messages then travel from messageLoop or, while a run is busy, processEvents through dispatch to
 * windowProc and handleMessage, which turns clicks into calls on session_. The controls themselves
 * hold the user's input: panelOptions and sourceText read them afresh at each request. From
 * runStarted on, the methods lock and unlock the form around a run, show its progress and open its
 * boxes. window_ is null before creation and after WM_DESTROY, and several methods rely on that.
 */
#include "MainForm.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <utility>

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
using splintra::window::Part;
using splintra::window::SummaryChoice;

namespace {

// No sizing border and no maximize box, so the user can't change the size; fitFrame sets it in
// code. adjustForFrame computes with the same styles the window is created with, and if the two
// differed the client area would come out the wrong size.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kExStyle = 0;
using splintra::window::kFormHeight;
using splintra::window::kFormWidth;
using splintra::window::kPanelHeight;

// Windows 10's per-monitor calls, looked up so that the program still starts on older systems.
template <typename Function>
Function user32(const char* name) {
    // Yields null when user32.dll doesn't export the name, so each caller tests the pointer and
    // keeps an older call to fall back on.
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name)));
}

UINT dpiOf(HWND window) {
    static const auto forWindow = user32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    // The fallback below reads the screen's DPI, one value for the whole desktop rather than for
    // the monitor the window is on.
    if (forWindow != nullptr) return forWindow(window);
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

void adjustForFrame(RECT& r, UINT dpi) {
    // Looked up once, at the first call, and kept in the static for later ones.
    static const auto forDpi =
        user32<BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    if (forDpi != nullptr) {
        forDpi(&r, kStyle, FALSE, kExStyle, dpi);
    } else {
        ::AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
    }
}

// Returns a control's whole text. The buffer has one character more than the reported length
// because GetWindowTextW also writes a terminating null; resizing to the count it returns drops
// that null again. An empty control gives an empty string.
std::wstring windowText(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

}  // namespace

namespace {

using splintra::window::ControlKind;

// The identifier of a control: from kFirstControlId, in the order of the parts.
constexpr int controlId(Part part) {
    // Part::SourceLabel is 0 and gets 101; Part::NumberBox is 8 and gets 109, which is
    // kNumberBoxId.
    return kFirstControlId + static_cast<int>(part);
}
// Ties the two enumerations together at compile time. A part inserted or moved without the same
// change in ControlIds.h stops the build, rather than sending a click to the wrong method.
static_assert(
    [] {
        constexpr std::pair<Part, int> kNamed[] = {
            {Part::SourceLabel, kSourceLabelId}, {Part::SourceBox, kSourceBoxId},
            {Part::Browse, kBrowseButtonId},     {Part::Info, kInfoButtonId},
            {Part::End, kEndButtonId},           {Part::Start, kStartButtonId},
            {Part::Progress, kProgressBarId},    {Part::RecordsLabel, kRecordsLabelId},
            {Part::NumberBox, kNumberBoxId},     {Part::OptionsToggle, kOptionsButtonId},
            {Part::SizeLabel, kSizeLabelId},     {Part::SizeBox, kSizeBoxId},
            {Part::SizeUnit, kSizeUnitBoxId},    {Part::GroupsLabel, kGroupsLabelId},
            {Part::GroupsBox, kGroupsBoxId},     {Part::FolderLabel, kFolderLabelId},
            {Part::FolderBox, kFolderBoxId},     {Part::FolderBrowse, kFolderBrowseButtonId},
            {Part::Repair, kRepairBoxId},        {Part::Preview, kPreviewButtonId},
            {Part::Check, kCheckButtonId},       {Part::ServiceLabel, kServiceLabelId},
            {Part::ServiceBox, kServiceBoxId},   {Part::SinceLabel, kSinceLabelId},
            {Part::SinceBox, kSinceBoxId},
        };
        for (const auto& [part, id] : kNamed)
            if (controlId(part) != id) return false;
        // With 101 as the first identifier and 129 kept for the up-down buttons, the form has room
        // for 28 parts; the 28th would get 128.
        return kFirstControlId + static_cast<int>(std::size(splintra::window::kFormParts)) <=
               kNumberButtonsId;
    }(),
    "the identifiers follow the parts, below the number box's buttons");

// The window class and styles that make a control of each kind.
struct KindClass {
    const wchar_t* windowClass;
    DWORD style, exStyle;
};
// Maps a control's kind to what CreateWindowExW needs. The constructor adds WS_CHILD and, where it
// applies, WS_VISIBLE, so neither appears here. WS_TABSTOP goes to the kinds that take input,
// which lets Tab skip the labels and the progress bar.
KindClass classOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::Label:
            return {WC_STATICW, SS_LEFTNOWORDWRAP, 0};
        case ControlKind::WrappedLabel:
            return {WC_STATICW, SS_LEFT, 0};
        case ControlKind::TextBox:
            return {WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
        case ControlKind::Button:
            return {WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, 0};
        // A check box drawn as a push button that stays down while checked. Its check state is
        // what tells clientHeight, optionsToggled and panelOptions whether the panel is open.
        case ControlKind::Toggle:
            return {WC_BUTTONW, WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE, 0};
        case ControlKind::List:
            return {WC_COMBOBOXW, WS_TABSTOP | CBS_DROPDOWNLIST, 0};
        case ControlKind::EditableList:
            return {WC_COMBOBOXW, WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0};
        case ControlKind::CheckBox:
            return {WC_BUTTONW, WS_TABSTOP | BS_AUTOCHECKBOX, 0};
        case ControlKind::Progress:
        case ControlKind::NumberBox:  // made by SpinEdit
            break;
    }
    // Reached for the progress bar; the constructor skips the number box before it calls this
    // function.
    return {PROGRESS_CLASSW, 0, 0};
}

// What a click on each button does.
struct Click {
    Part part;
    void (MainForm::*clicked)();
};
// Serves both the mouse and the keyboard: handleMessage looks up a clicked control here, and
// dispatch looks up the focused one when Return is pressed. A button without an entry does nothing
// on either path.
constexpr Click kClicks[] = {
    {Part::Browse, &MainForm::browseClicked},
    {Part::Info, &MainForm::infoClicked},
    {Part::End, &MainForm::endClicked},
    {Part::Start, &MainForm::startClicked},
    {Part::OptionsToggle, &MainForm::optionsToggled},
    {Part::FolderBrowse, &MainForm::folderBrowseClicked},
    {Part::Preview, &MainForm::previewClicked},
    {Part::Check, &MainForm::checkClicked},
};

}  // namespace

MainForm::MainForm(HINSTANCE instance) : instance_(instance) {
    // The class has to be registered before CreateWindowExW can name it. Icon resource 1 is loaded
    // twice, at the system's large and small sizes.
    registerWindowClass(
        kFormClassName, windowProc, instance,
        static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                        ::GetSystemMetrics(SM_CXICON),
                                        ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR)),
        static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                        ::GetSystemMetrics(SM_CXSMICON),
                                        ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR)));
    // Passing this as the last argument is how windowProc finds the object. The size given here is
    // not scaled; show replaces it once the DPI is known.
    window_ = ::CreateWindowExW(
        kExStyle, kFormClassName, widen(splintra::window::kWindowCaption).c_str(), kStyle,
        CW_USEDEFAULT, CW_USEDEFAULT, kFormWidth, kFormHeight, nullptr, nullptr, instance, this);
    // Needs the window to exist, and has to come before layOut, which scales everything by dpi_.
    dpi_ = dpiOf(window_);

    using namespace splintra::window;
    // Every control of the form, made as its part asks; the panel's hidden until it opens.
    for (const PartForm& form : kFormParts) {
        if (form.kind == ControlKind::NumberBox) continue;
        const KindClass made = classOf(form.kind);
        // The progress bar starts hidden too and appears with the first showProgress. Position and
        // size stay zero until layOut runs.
        const DWORD visible = form.inPanel || form.part == Part::Progress ? 0 : WS_VISIBLE;
        parts_[static_cast<std::size_t>(form.part)] =
            ::CreateWindowExW(made.exStyle, made.windowClass, widen(form.caption).c_str(),
                              WS_CHILD | visible | made.style, 0, 0, 0, 0, window_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId(form.part))),
                              instance_, nullptr);
    }
    // Made after the loop that skipped it. Only its edit field goes into parts_, so code that must
    // also reach the up-down buttons asks numberBox for them.
    numberBox = std::make_unique<SpinEdit>(window_, instance_);
    parts_[static_cast<std::size_t>(Part::NumberBox)] = numberBox->edit();
    // The controls' own tooltips, as the form gives them.
    tips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance_, nullptr);
    for (const PartForm& form : kFormParts) {
        if (form.tip == nullptr) continue;
        std::wstring text = widen(form.tip);
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // With TTF_IDISHWND the tool is identified by the control's window handle, and
        // TTF_SUBCLASS lets the tooltip watch that control's mouse messages itself, so nothing has
        // to be relayed by hand.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(windowOf(form.part));
        tool.lpszText = text.data();
        ::SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // The dialog manager tabs in the order of the windows: the form's tab order, below the rest.
    for (const Part part : kTabOrder) {
        ::SetWindowPos(windowOf(part), HWND_BOTTOM, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // The up-down buttons are a window of their own and are put directly behind their edit
        // field, before the next part in the tab order.
        if (part == Part::NumberBox)
            ::SetWindowPos(numberBox->buttons(), HWND_BOTTOM, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // The widened label is a temporary that lives until the end of the statement. That is long
    // enough, because SendMessageW returns only after the combo box has copied the string.
    for (const SizeUnit& unit : sizeUnits())
        ::SendMessageW(sizeUnitBox(), CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(widen(unit.label).c_str()));
    ::SendMessageW(sizeUnitBox(), CB_SETCURSEL, 1, 0);  // MB
    for (const GroupChoice& choice : groupChoices())
        ::SendMessageW(groupsBox(), CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(widen(choice.label).c_str()));
    for (const std::string& service : serviceChoices())
        ::SendMessageW(serviceBox(), CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(widen(service).c_str()));
    ::SendMessageW(serviceBox(), CB_SETCURSEL, 0, 0);  // None
    ::SendMessageW(progressBar(), PBM_SETRANGE32, 0, 100);
    ::DragAcceptFiles(window_, TRUE);
    // Comes after all controls, the number box included, have been made, since it measures and
    // moves every one of them.
    layOut();
    formCreated();
}

// Releases the number box while its parent window still exists. DestroyWindow then sends
// WM_DESTROY through handleMessage, which sets window_ to null, and the font goes last because the
// controls use it until they are destroyed.
MainForm::~MainForm() {
    numberBox.reset();
    if (window_ != nullptr) ::DestroyWindow(window_);
    if (font_ != nullptr) ::DeleteObject(font_);
}

void MainForm::formCreated() {
    ::SetWindowTextW(sourceBox(), L"");
    ::ShowWindow(progressBar(), SW_HIDE);
    numberBox->setText(splintra::window::number_box::kDefaultText);
}

// Creates the font for the current DPI and places every control with it. Runs at construction, on
// each opening or closing of the panel and on a DPI change, so it must give the same result when
// repeated.
void MainForm::layOut() {
    const HFONT old = font_;
    LOGFONTW face{};
    // A negative height asks for the character height rather than the cell height. Eight points
    // give -11 at 96 DPI and -16 at 144 DPI.
    face.lfHeight = -::MulDiv(8, static_cast<int>(dpi_), 72);
    face.lfCharSet = DEFAULT_CHARSET;
    wcscpy_s(face.lfFaceName, L"MS Shell Dlg 2");
    font_ = ::CreateFontIndirectW(&face);
    // The form's measures are pixels at 96 DPI: 100 becomes 150 at 144 DPI.
    auto scale = [this](int pixels) { return ::MulDiv(pixels, static_cast<int>(dpi_), 96); };

    // Every label measured in the font in use, never smaller than designed: one line as wide
    // as its text, wrapped text as tall as its lines.
    const HDC dc = ::GetDC(window_);
    // The font must be selected into the device context for DrawTextW to measure with it, and the
    // previous object put back before the context is released.
    const HGDIOBJ previous = ::SelectObject(dc, font_);
    for (const splintra::window::PartForm& part : splintra::window::kFormParts) {
        using splintra::window::ControlKind;
        using splintra::window::Part;
        if (part.part == Part::NumberBox) continue;  // placed with its buttons, below
        const HWND window = windowOf(part.part);
        ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        int width = scale(part.width), height = scale(part.height);
        // The progress bar lies along the bottom edge, so its place moves down when the open panel
        // makes the form taller. Panel parts count their top from the panel's own top.
        const int top = part.part == Part::Progress ? clientHeight() - part.height
                        : part.inPanel              ? splintra::window::kPanelTop + part.top
                                                    : part.top;
        if (part.kind == ControlKind::Label || part.kind == ControlKind::WrappedLabel) {
            const std::wstring text = windowText(window);
            // With DT_CALCRECT nothing is drawn; DrawTextW only stores the needed size in the
            // rectangle. The width given here is the one wrapped text is broken at.
            RECT r{0, 0, width, 0};
            const UINT wrap = part.kind == ControlKind::WrappedLabel ? DT_WORDBREAK : DT_SINGLELINE;
            ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                        DT_CALCRECT | DT_NOPREFIX | wrap);
            width = std::max<int>(width, r.right + scale(2));
            height = std::max<int>(height, r.bottom);
        }
        // A combo box's height holds its drop-down list.
        if (part.kind == ControlKind::List || part.kind == ControlKind::EditableList)
            height = scale(200);
        ::MoveWindow(window, scale(part.left), scale(top), width, height, TRUE);
    }
    ::SelectObject(dc, previous);
    ::ReleaseDC(window_, dc);
    const splintra::window::PartForm& number =
        splintra::window::formOf(splintra::window::Part::NumberBox);
    numberBox->place({scale(number.left), scale(number.top), scale(number.left + number.width),
                      scale(number.top + number.height)},
                     font_, scale(17));
    // The old font can go only now that every control has been given the new one. It is null on
    // the first call.
    if (old != nullptr) ::DeleteObject(old);
}

// In design pixels at 96 DPI, so callers scale the result. Without an options button the form
// counts as closed.
int MainForm::clientHeight() const {
    const bool open = optionsButton() != nullptr &&
                      ::SendMessageW(optionsButton(), BM_GETCHECK, 0, 0) == BST_CHECKED;
    return open ? kFormHeight + kPanelHeight : kFormHeight;
}

void MainForm::fitFrame() {
    RECT frame{0, 0, ::MulDiv(kFormWidth, static_cast<int>(dpi_), 96),
               ::MulDiv(clientHeight(), static_cast<int>(dpi_), 96)};
    // Widens the client rectangle by caption and borders. Left and top turn negative, which is why
    // the window's size is taken as the difference of the edges.
    adjustForFrame(frame, dpi_);
    ::SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

// Sizes the window for its DPI and centres it in the monitor's work area, which leaves out the
// taskbar. On a work area 1920 wide starting at 0, a window 500 wide gets its left edge at 710.
void MainForm::show(int showCommand) {
    RECT frame{0, 0, ::MulDiv(kFormWidth, static_cast<int>(dpi_), 96),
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
    ::SetFocus(sourceBox());
}

void MainForm::setSource(const std::string& path) {
    ::SetWindowTextW(sourceBox(), widen(path).c_str());
}

std::string MainForm::sourceText() const {
    return narrow(windowText(sourceBox()));
}

// GetMessageW returns 0 for WM_QUIT, whose wParam is the exit code given to PostQuitMessage, and
// -1 on failure; the test for more than 0 ends the loop on both.
int MainForm::messageLoop() {
    MSG msg{};
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) dispatch(msg);
    return static_cast<int>(msg.wParam);
}

// Shared by messageLoop and processEvents, so keys act the same during a run as outside one.
// Return is looked at before IsDialogMessageW, which would take the key for itself.
void MainForm::dispatch(MSG& msg) {
    // Return on a focused button presses it, as Space does.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        const HWND focus = ::GetFocus();
        for (const Click& click : kClicks) {
            const HWND button = windowOf(click.part);
            if (focus == button && ::IsWindowEnabled(button)) {
                ::SendMessageW(button, BM_CLICK, 0, 0);
                // The key has been used up; passing it on as well would let the dialog manager act
                // on it a second time.
                return;
            }
        }
    }
    // Handles Tab and the other dialog keys. The window may already be destroyed while messages
    // are still queued, hence the test.
    if (window_ != nullptr && ::IsDialogMessageW(window_, &msg)) return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

void MainForm::browseClicked() {
    // The source must not change under a run in progress; WM_DROPFILES makes the same test.
    if (session_.running()) return;
    if (boxes::openSource(window_, lastFileName_))
        ::SetWindowTextW(sourceBox(), lastFileName_.c_str());
}

void MainForm::infoClicked() {
    boxes::about(window_);
}

// Takes the same path as the close box, so ending during a run follows the rule at WM_CLOSE.
void MainForm::endClicked() {
    ::SendMessageW(window_, WM_CLOSE, 0, 0);
}

void MainForm::startClicked() {
    session_.start(sourceText(), numberBox->Value(), panelOptions());
}

void MainForm::optionsToggled() {
    // The button flips its check state before it reports the click, so this is already the new
    // state.
    const bool open = ::SendMessageW(optionsButton(), BM_GETCHECK, 0, 0) == BST_CHECKED;
    for (const splintra::window::PartForm& part : splintra::window::kFormParts)
        if (part.inPanel) ::ShowWindow(windowOf(part.part), open ? SW_SHOW : SW_HIDE);
    // Follows the new check state through clientHeight and moves the progress bar to the new
    // bottom edge; fitFrame then gives the window the matching height.
    layOut();
    fitFrame();
    numberBox->setPlainTip(open ? splintra::window::kNoRecordLimitTip : "");
    greyWhatDoesNotApply();
}

// Enables or disables the limits according to the panel as it is now. The up-down buttons are a
// separate window and have to follow their edit field explicitly.
void MainForm::greyWhatDoesNotApply() {
    using splintra::window::Part;
    const splintra::window::PanelOptions panel = panelOptions();
    for (const Part part : {Part::NumberBox, Part::SizeBox, Part::SizeUnit, Part::GroupsBox})
        ::EnableWindow(windowOf(part), splintra::window::applies(part, panel));
    ::EnableWindow(numberBox->buttons(), splintra::window::applies(Part::NumberBox, panel));
}

void MainForm::folderBrowseClicked() {
    // The dialog is handed the folder now in the box, and the box keeps its text when none is
    // chosen.
    std::wstring folder = windowText(folderBox());
    if (boxes::chooseFolder(window_, folder)) ::SetWindowTextW(folderBox(), folder.c_str());
}

void MainForm::previewClicked() {
    session_.preview(sourceText(), numberBox->Value(), panelOptions());
}

void MainForm::checkClicked() {
    session_.check(sourceText(), panelOptions());
}

// Takes a snapshot of the panel from its controls. Each part marked as holding a value contributes
// its text; a check box contributes "1" when checked and an empty string when not.
splintra::window::PanelOptions MainForm::panelOptions() const {
    splintra::window::PanelOptions panel;
    panel.open = ::SendMessageW(optionsButton(), BM_GETCHECK, 0, 0) == BST_CHECKED;
    for (const splintra::window::PartForm& form : splintra::window::kFormParts) {
        if (!form.holds) continue;
        const HWND control = windowOf(form.part);
        panel[form.part] =
            form.kind == ControlKind::CheckBox
                ? (::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? "1" : "")
                : narrow(windowText(control));
    }
    return panel;
}

LRESULT CALLBACK MainForm::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE carries the pointer the constructor passed to CreateWindowExW. It is stored with
    // the window so that later messages can find their object.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<MainForm*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Covers messages that arrive before the pointer is stored, those sent while CreateWindowExW
    // hasn't returned yet, and those after WM_DESTROY. handleMessage passes window_ on to
    // DefWindowProcW, so it must not run while that is null.
    if (form == nullptr || form->window_ == nullptr)
        return ::DefWindowProcW(window, message, wParam, lParam);
    return form->handleMessage(message, wParam, lParam);
}

LRESULT MainForm::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                for (const Click& click : kClicks) {
                    // The dialog manager's IDOK and IDCANCEL, sent for Return and Esc, arrive here
                    // as clicks too. They match no entry, as the identifiers begin at 101, and so
                    // have no effect.
                    if (controlId(click.part) != LOWORD(wParam)) continue;
                    (this->*click.clicked)();
                    return 0;
                }
            }
            if (LOWORD(wParam) == kNumberBoxId && HIWORD(wParam) == EN_CHANGE) numberBox->changed();
            if (LOWORD(wParam) == kServiceBoxId && HIWORD(wParam) == CBN_SELCHANGE)
                greyWhatDoesNotApply();
            return 0;
        case WM_NOTIFY:
            // The number box exists only from late in the constructor until the start of the
            // destructor, while messages can come outside that span.
            if (numberBox && numberBox->notified(*reinterpret_cast<const NMHDR*>(lParam)))
                return TRUE;
            break;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            // An edit field asks for its colours with WM_CTLCOLORSTATIC while it is read-only or
            // disabled, so both messages lead here. Without a brush from the number box the
            // default colours apply.
            if (numberBox && reinterpret_cast<HWND>(lParam) == numberBox->edit()) {
                if (HBRUSH brush = numberBox->colour(reinterpret_cast<HDC>(wParam)))
                    return reinterpret_cast<LRESULT>(brush);
            }
            break;
        case WM_DROPFILES: {
            // A file dragged from Explorer becomes the source.
            const auto drop = reinterpret_cast<HDROP>(wParam);
            // The index 0xFFFFFFFF asks for the number of files. A drop of two or more, or one
            // during a run, is ignored, but DragFinish below still frees its memory.
            if (!session_.running() && ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
                // The first call returns the length without the terminating null, so one is added
                // for the buffer; the count returned by the second call trims it off again.
                std::wstring name(::DragQueryFileW(drop, 0, nullptr, 0) + 1, L'\0');
                name.resize(::DragQueryFileW(drop, 0, name.data(), static_cast<UINT>(name.size())));
                ::SetWindowTextW(sourceBox(), name.c_str());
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
            // A wParam of 0 means that the session isn't ending after all, and the window stays.
            if (wParam != 0 && session_.terminate()) ::DestroyWindow(window_);
            return 0;
        case WM_DPICHANGED: {
            // Set before layOut, which builds the font and all positions from it. The window
            // itself then takes the rectangle that Windows suggests for the new DPI.
            dpi_ = HIWORD(wParam);
            layOut();
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            ::SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                           suggested->right - suggested->left, suggested->bottom - suggested->top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_DESTROY:
            // Tells runEnded, closeWindow, dispatch and the destructor that the window is gone, so
            // that none of them uses the dead handle.
            window_ = nullptr;
            ::PostQuitMessage(exitCode_);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

void MainForm::runStarted() {
    // Must be read before the controls are disabled, because a disabled control can't keep the
    // focus. runEnded gives it back.
    focusBeforeStart_ = ::GetFocus();
    actDuringRun(false);
}

// During a run only End, the close box and Info act.
void MainForm::actDuringRun(bool act) {
    using splintra::window::DuringRun;
    for (const splintra::window::PartForm& part : splintra::window::kFormParts) {
        // Parts that wait are greyed out; the read-only ones below stay enabled, so their text can
        // still be selected and copied.
        if (part.duringRun == DuringRun::Waits) ::EnableWindow(windowOf(part.part), act);
        if (part.duringRun != DuringRun::ReadOnly) continue;
        if (part.part == splintra::window::Part::NumberBox) {
            numberBox->setReadOnly(!act);
        } else {
            ::SendMessageW(windowOf(part.part), EM_SETREADONLY, !act, 0);
        }
    }
}

// The range is set before the position because the bar limits a position to its current range: 150
// of 200 would stop at 100 under the constructor's range of 0 to 100.
void MainForm::showProgress(int position, int steps) {
    ::SendMessageW(progressBar(), PBM_SETRANGE32, 0, steps);
    ::SendMessageW(progressBar(), PBM_SETPOS, static_cast<WPARAM>(position), 0);
    ::ShowWindow(progressBar(), SW_SHOWNA);
}

void MainForm::hideProgress() {
    ::ShowWindow(progressBar(), SW_HIDE);
}

// Keeps the window alive during a run by handling whatever is queued and returning as soon as the
// queue is empty, without waiting.
void MainForm::processEvents() {
    MSG msg{};
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessageW has removed the quit message, so it is posted again; otherwise messageLoop
        // would never see it and would go on waiting.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside the run
            return;
        }
        dispatch(msg);
    }
}

void MainForm::runEnded() {
    // The window can be destroyed while a run is still going, and then there is nothing left to
    // unlock.
    if (window_ == nullptr) return;
    actDuringRun(true);
    // actDuringRun has just enabled every waiting part, including those that the panel's choices
    // rule out, so they are greyed again here.
    greyWhatDoesNotApply();
    if (focusBeforeStart_ != nullptr && ::IsWindow(focusBeforeStart_))
        ::SetFocus(focusBeforeStart_);
}

void MainForm::showError(const std::string& text) {
    boxes::error(window_, text);
}

void MainForm::showErrorReport(const std::string& text, const std::string& detail) {
    boxes::errorReport(window_, text, detail);
}

SummaryChoice MainForm::askSummary(const std::string& text, const std::string& caption,
                                   const std::vector<std::string>& olderFiles) {
    return boxes::summary(window_, text, caption, olderFiles);
}

bool MainForm::showPreview(const std::vector<splintra::FileReport>& files,
                           const std::string& text) {
    return boxes::preview(window_, files, text);
}

void MainForm::showFindings(const std::vector<splintra::window::FindingRow>& rows,
                            const std::string& summary) {
    boxes::findings(window_, rows, summary);
}

splintra::window::DivideChoice MainForm::askDivideAnyway(const std::string& question) {
    return boxes::askDivideAnyway(window_, question);
}

void MainForm::showFolder(const std::string& folder, const std::string& firstFile) {
    boxes::showInExplorer(folder, firstFile);
}

// Destroys the window directly instead of sending WM_CLOSE, so session_ isn't asked again whether
// it may close. Does nothing when the window is already gone.
void MainForm::closeWindow() {
    if (window_ != nullptr) ::DestroyWindow(window_);
}

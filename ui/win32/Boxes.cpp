#include "Boxes.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <vector>

#include "ControlIds.h"
#include "PanelOptions.h"
#include "Paths.h"
#include "WindowClass.h"
#include "WindowTexts.h"
#include "windows/WideNames.h"

using splintra::narrow;
using splintra::widen;
using splintra::window::SummaryChoice;

namespace boxes {

namespace {

enum SummaryButton : int { kOpenFolder = 1001, kRemoveOlderFiles = 1002 };

}  // namespace

void error(HWND owner, const std::string& text) {
    ::MessageBoxW(owner, widen(text).c_str(), widen(splintra::window::kErrorCaption).c_str(),
                  MB_OK | MB_ICONERROR | MB_APPLMODAL);
}

void errorReport(HWND owner, const std::string& text, const std::string& detail) {
    const std::string body = detail.empty() ? text : text + "\n\n" + detail;
    ::MessageBoxW(owner, widen(body).c_str(), widen(splintra::window::kApplicationTitle).c_str(),
                  MB_OK | MB_ICONERROR | MB_APPLMODAL);
}

SummaryChoice summary(HWND owner, const std::string& text, const std::string& caption,
                      bool offerRemoval) {
    const std::wstring content = widen(text);
    const std::wstring title = widen(caption);
    std::vector<TASKDIALOG_BUTTON> buttons = {{kOpenFolder, L"&Open folder"}};
    if (offerRemoval) buttons.push_back({kRemoveOlderFiles, L"&Remove older files"});
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.dwFlags = TDF_POSITION_RELATIVE_TO_WINDOW;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = TD_INFORMATION_ICON;
    config.pszContent = content.c_str();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.data();
    config.nDefaultButton = IDOK;  // Return answers OK: nothing is removed but by its own button
    int pressed = IDOK;
    if (FAILED(::TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
        ::MessageBoxW(owner, content.c_str(), title.c_str(), MB_OK | MB_ICONINFORMATION);
        return SummaryChoice::Ok;
    }
    if (pressed == kOpenFolder) return SummaryChoice::OpenFolder;
    if (pressed == kRemoveOlderFiles) return SummaryChoice::RemoveOlderFiles;
    return SummaryChoice::Ok;
}

void about(HWND owner) {
    ::MessageBoxW(owner, widen(splintra::window::aboutText()).c_str(),
                  widen(splintra::window::kAboutCaption).c_str(), MB_OK | MB_ICONINFORMATION);
}

bool openSource(HWND owner, std::wstring& fileName) {
    // "label\0pattern\0...\0\0"
    std::wstring filter;
    for (const auto& f : splintra::window::sourceFileFilters()) {
        filter += widen(f.label) + L'\0';
        filter += widen(f.pattern) + L'\0';
    }
    std::vector<wchar_t> name(32768, L'\0');
    fileName.copy(name.data(), name.size() - 1);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    // A typed name of a file that does not exist is taken; Start then says it cannot open it.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    if (!::GetOpenFileNameW(&dialog)) return false;
    fileName = name.data();
    return true;
}

bool chooseFolder(HWND owner, std::wstring& folder) {
    BROWSEINFOW browse{};
    browse.hwndOwner = owner;
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&browse);
    if (chosen == nullptr) return false;
    wchar_t path[MAX_PATH] = {};
    const bool ok = ::SHGetPathFromIDListW(chosen, path) != FALSE;
    ::CoTaskMemFree(chosen);
    if (ok) folder = path;
    return ok;
}

namespace {

// The preview's own window: a list view, a line of text, Divide and Close.
struct Preview {
    HWND window = nullptr;
    bool divide = false;
    bool done = false;
};

LRESULT CALLBACK previewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* preview = reinterpret_cast<Preview*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_COMMAND:
            if (preview != nullptr && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
                preview->divide = LOWORD(wParam) == IDOK;
                preview->done = true;
                return 0;
            }
            break;
        case WM_CLOSE:
            if (preview != nullptr) preview->done = true;
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

bool preview(HWND owner, const std::vector<splintra::FileReport>& files, const std::string& text) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    registerWindowClass(kPreviewClassName, previewProc, instance);

    const HDC screen = ::GetDC(owner);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(owner, screen);
    auto scale = [dpi](int pixels) { return ::MulDiv(pixels, dpi, 96); };
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, scale(560), scale(300)};
    ::AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    RECT ownerRect{};
    ::GetWindowRect(owner, &ownerRect);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    Preview state;
    state.window = ::CreateWindowExW(
        WS_EX_DLGMODALFRAME, kPreviewClassName, widen(splintra::window::kPreviewCaption).c_str(),
        style, ownerRect.left + (ownerRect.right - ownerRect.left - width) / 2, ownerRect.top,
        width, height, owner, nullptr, instance, nullptr);
    const HWND window = state.window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(owner, WM_GETFONT, 0, 0));
    auto control = [&](const wchar_t* kind, const std::wstring& caption, DWORD controlStyle, int id,
                       int left, int top, int w, int h, DWORD exStyle = 0) {
        const HWND child =
            ::CreateWindowExW(exStyle, kind, caption.c_str(), WS_CHILD | WS_VISIBLE | controlStyle,
                              scale(left), scale(top), scale(w), scale(h), window,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return child;
    };
    const HWND list =
        control(WC_LISTVIEWW, L"", WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                kPreviewList, 8, 8, 544, 236, WS_EX_CLIENTEDGE);
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    const wchar_t* headings[] = {L"File", L"QSOs", L"Size", L"First QSO_DATE", L"Last QSO_DATE"};
    const int widths[] = {200, 60, 80, 96, 96};
    for (int column = 0; column < 5; ++column) {
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        c.fmt = column == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;
        c.cx = scale(widths[column]);
        c.pszText = const_cast<wchar_t*>(headings[column]);
        ::SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&c));
    }
    for (std::size_t row = 0; row < files.size(); ++row) {
        const splintra::FileReport& file = files[row];
        const std::string cells[] = {splintra::fileNameOf(file.path), std::to_string(file.records),
                                     std::to_string(file.bytes), file.firstDate, file.lastDate};
        for (int column = 0; column < 5; ++column) {
            std::wstring cell = widen(cells[column]);
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = static_cast<int>(row);
            item.iSubItem = column;
            item.pszText = cell.data();
            ::SendMessageW(list, column == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, row,
                           reinterpret_cast<LPARAM>(&item));
        }
    }
    control(WC_STATICW, widen(text), SS_LEFT, kPreviewText, 8, 252, 360, 16);
    control(WC_BUTTONW, widen(splintra::window::kDivideCaption), WS_TABSTOP | BS_DEFPUSHBUTTON,
            IDOK, 392, 266, 75, 25);
    control(WC_BUTTONW, widen(splintra::window::kCloseCaption), WS_TABSTOP | BS_PUSHBUTTON,
            IDCANCEL, 477, 266, 75, 25);

    // Modal: the main window waits until the preview is answered.
    ::EnableWindow(owner, FALSE);
    ::ShowWindow(window, SW_SHOW);
    ::SetFocus(::GetDlgItem(window, IDOK));
    MSG msg{};
    while (!state.done && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (::IsDialogMessageW(window, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    if (msg.message == WM_QUIT) ::PostQuitMessage(static_cast<int>(msg.wParam));
    ::EnableWindow(owner, TRUE);
    ::DestroyWindow(window);
    ::SetActiveWindow(owner);
    return state.divide;
}

void showInExplorer(const std::string& folder, const std::string& file) {
    if (PIDLIST_ABSOLUTE item = ::ILCreateFromPathW(widen(file).c_str())) {
        const HRESULT shown = ::SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
        ::ILFree(item);
        if (SUCCEEDED(shown)) return;
    }
    ::ShellExecuteW(nullptr, L"open", widen(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace boxes

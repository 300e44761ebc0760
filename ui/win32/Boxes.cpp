#include "Boxes.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <functional>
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
    const std::wstring openFolder = widen(splintra::window::kOpenFolderCaption);
    const std::wstring removeOlder = widen(splintra::window::kRemoveOlderFilesCaption);
    std::vector<TASKDIALOG_BUTTON> buttons = {{kOpenFolder, openFolder.c_str()}};
    if (offerRemoval) buttons.push_back({kRemoveOlderFiles, removeOlder.c_str()});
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

// A list box window: a list view of rows, a line of text, buttons; modal.
struct ListWindow {
    const wchar_t* className;
    std::string caption;
    struct Column {
        std::wstring heading;
        int width;
        bool right;  // aligned right, for numbers
    };
    std::vector<Column> columns;
    std::vector<std::vector<std::string>> rows;
    // With rows' icons: for each row, the standard icon before its first cell (IDI_ERROR,
    // IDI_WARNING, ...).
    std::vector<const wchar_t*> icons;
    std::string text;
    int listId, textId;
    struct Button {
        int id;
        std::string caption;
    };
    std::vector<Button> buttons;  // the first is the default
    std::function<void(int row)> doubleClicked = [](int) {};
    // Answers a button; true when the window closes with it.
    std::function<bool(int id)> pressed = [](int) { return true; };

    int closedBy = IDCANCEL;
    bool done = false;
};

LRESULT CALLBACK listWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* box = reinterpret_cast<ListWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (box == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_COMMAND:
            for (const ListWindow::Button& button : box->buttons) {
                if (LOWORD(wParam) == button.id || LOWORD(wParam) == IDCANCEL) {
                    const int id = LOWORD(wParam);
                    if (box->pressed(id) || id == IDCANCEL) {
                        box->closedBy = id;
                        box->done = true;
                    }
                    return 0;
                }
            }
            break;
        case WM_NOTIFY: {
            const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
            if (item->hdr.idFrom == static_cast<UINT_PTR>(box->listId) &&
                item->hdr.code == NM_DBLCLK && item->iItem >= 0)
                box->doubleClicked(item->iItem);
            break;
        }
        case WM_CLOSE:
            box->done = true;
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// Shows `box` over `owner` until a button closes it; the button's id, IDCANCEL for the close box.
int showListWindow(HWND owner, ListWindow& box) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    registerWindowClass(box.className, listWindowProc, instance);

    const HDC screen = ::GetDC(owner);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(owner, screen);
    auto scale = [dpi](int pixels) { return ::MulDiv(pixels, dpi, 96); };
    int listWidth = 0;
    for (const ListWindow::Column& column : box.columns) listWidth += column.width;
    listWidth += 24;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, scale(listWidth + 16), scale(300)};
    ::AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    RECT ownerRect{};
    ::GetWindowRect(owner, &ownerRect);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const HWND window =
        ::CreateWindowExW(WS_EX_DLGMODALFRAME, box.className, widen(box.caption).c_str(), style,
                          ownerRect.left + (ownerRect.right - ownerRect.left - width) / 2,
                          ownerRect.top, width, height, owner, nullptr, instance, nullptr);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&box));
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
                box.listId, 8, 8, listWidth, 236, WS_EX_CLIENTEDGE);
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    for (std::size_t column = 0; column < box.columns.size(); ++column) {
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        c.fmt = box.columns[column].right ? LVCFMT_RIGHT : LVCFMT_LEFT;
        c.cx = scale(box.columns[column].width);
        c.pszText = box.columns[column].heading.data();
        ::SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&c));
    }
    // The rows' icons, each of the system's own once, in an image list the list view destroys.
    std::vector<const wchar_t*> iconNames;
    if (!box.icons.empty()) {
        const HIMAGELIST images =
            ::ImageList_Create(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON),
                               ILC_COLOR32 | ILC_MASK, 2, 2);
        for (const wchar_t* name : box.icons) {
            if (std::find(iconNames.begin(), iconNames.end(), name) != iconNames.end()) continue;
            iconNames.push_back(name);
            ::ImageList_AddIcon(images, ::LoadIconW(nullptr, name));
        }
        ::SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    }
    for (std::size_t row = 0; row < box.rows.size(); ++row) {
        for (std::size_t column = 0; column < box.rows[row].size(); ++column) {
            std::wstring cell = widen(box.rows[row][column]);
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            if (column == 0 && row < box.icons.size()) {
                item.mask |= LVIF_IMAGE;
                item.iImage =
                    static_cast<int>(std::find(iconNames.begin(), iconNames.end(), box.icons[row]) -
                                     iconNames.begin());
            }
            item.iItem = static_cast<int>(row);
            item.iSubItem = static_cast<int>(column);
            item.pszText = cell.data();
            ::SendMessageW(list, column == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, row,
                           reinterpret_cast<LPARAM>(&item));
        }
    }
    control(WC_STATICW, widen(box.text), SS_LEFT, box.textId, 8, 252, listWidth - 180, 40);
    int left = listWidth + 8 - 85 * static_cast<int>(box.buttons.size()) + 10;
    for (std::size_t i = 0; i < box.buttons.size(); ++i, left += 85)
        control(WC_BUTTONW, widen(box.buttons[i].caption),
                WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), box.buttons[i].id, left,
                266, 75, 25);

    // Modal: the main window waits until the box is answered.
    ::EnableWindow(owner, FALSE);
    ::ShowWindow(window, SW_SHOW);
    ::SetFocus(::GetDlgItem(window, box.buttons.front().id));
    MSG msg{};
    while (!box.done && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (::IsDialogMessageW(window, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    if (msg.message == WM_QUIT) ::PostQuitMessage(static_cast<int>(msg.wParam));
    ::EnableWindow(owner, TRUE);
    ::DestroyWindow(window);
    ::SetActiveWindow(owner);
    return box.closedBy;
}

// Puts `text` on the clipboard.
void copyText(HWND owner, const std::string& text) {
    std::wstring wide;
    for (wchar_t c : widen(text)) {
        if (c == L'\n') wide += L'\r';
        wide += c;
    }
    if (!::OpenClipboard(owner)) return;
    ::EmptyClipboard();
    if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t))) {
        std::memcpy(::GlobalLock(memory), wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
        ::GlobalUnlock(memory);
        if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) ::GlobalFree(memory);
    }
    ::CloseClipboard();
}

template <std::size_t N>
std::vector<ListWindow::Column> columnsOf(const splintra::window::ListColumn (&columns)[N]) {
    std::vector<ListWindow::Column> made;
    for (const auto& column : columns)
        made.push_back({widen(column.heading), column.width, column.number});
    return made;
}

}  // namespace

bool preview(HWND owner, const std::vector<splintra::FileReport>& files, const std::string& text) {
    ListWindow box{
        kPreviewClassName,
        splintra::window::kPreviewCaption,
        columnsOf(splintra::window::kPreviewColumns),
        {},
        {},
        text,
        kPreviewList,
        kPreviewText,
        {{IDOK, splintra::window::kDivideCaption}, {IDCANCEL, splintra::window::kCloseCaption}}};
    for (const splintra::FileReport& file : files)
        box.rows.push_back({splintra::fileNameOf(file.path), std::to_string(file.records),
                            std::to_string(file.bytes), file.firstDate, file.lastDate});
    return showListWindow(owner, box) == IDOK;
}

void findings(HWND owner, const std::vector<splintra::window::FindingRow>& rows,
              const std::string& summary) {
    ListWindow box{kFindingsClassName,
                   splintra::window::kCheckCaption,
                   columnsOf(splintra::window::kFindingColumns),
                   {},
                   {},
                   summary,
                   kFindingsList,
                   kFindingsText,
                   {{IDCANCEL, splintra::window::kCloseCaption},
                    {kCopyAll, splintra::window::kCopyAllCaption}}};
    std::string all;
    for (const splintra::window::FindingRow& row : rows) {
        box.rows.push_back(
            {row.error ? splintra::window::kErrorText : splintra::window::kWarningText, row.line,
             row.column, row.record, row.field, row.text});
        box.icons.push_back(row.error ? IDI_ERROR : IDI_WARNING);
        all += row.report + "\n";
    }
    all += summary + "\n";
    box.doubleClicked = [&](int row) {
        copyText(owner, rows[static_cast<std::size_t>(row)].report);
    };
    box.pressed = [&](int id) {
        if (id == kCopyAll) copyText(owner, all);
        return id != kCopyAll;
    };
    showListWindow(owner, box);
}

bool askYesNo(HWND owner, const std::string& question) {
    return ::MessageBoxW(owner, widen(question).c_str(),
                         widen(splintra::window::kApplicationTitle).c_str(),
                         MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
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

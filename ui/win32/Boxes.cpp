/*
 * Shows the program's modal boxes on Windows and turns the button pressed into the caller's
 * answer. Plain messages go to MessageBoxW; questions with captioned buttons go to a task dialog,
 * with a message box as fallback. Boxes with a table fill a ListWindow and pass it to
 * showListWindow, which builds the controls, disables the owner and runs its own message loop
 * until listWindowProc sets done. The window holds a bare pointer to that ListWindow, so it must
 * outlive the window. Closing a box without choosing gives the answer that changes nothing.
 */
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
#include "Texts.h"
#include "WindowClass.h"
#include "WindowTexts.h"
#include "windows/WideNames.h"

using splintra::narrow;
using splintra::widen;
using splintra::window::SummaryChoice;

namespace boxes {

namespace {

// Kept clear of the system's own ids such as IDOK and IDCANCEL, because a box returns either kind
// in the same integer and they are told apart by value alone.
enum SummaryButton : int { kOpenFolder = 1001, kRemoveOlderFiles = 1002, kRepairAndDivide = 1003 };

}  // namespace

// The widened strings are temporaries that live until the end of the full call, so their pointers
// stay valid for as long as the box is open.
void error(HWND owner, const std::string& text) {
    ::MessageBoxW(owner, widen(text).c_str(), widen(splintra::window::kErrorCaption).c_str(),
                  MB_OK | MB_ICONERROR | MB_APPLMODAL);
}

void errorReport(HWND owner, const std::string& text, const std::string& detail) {
    // A blank line separates the two parts; with no detail the text stands alone, without trailing
    // line breaks.
    const std::string body = detail.empty() ? text : text + "\n\n" + detail;
    ::MessageBoxW(owner, widen(body).c_str(), widen(splintra::window::kApplicationTitle).c_str(),
                  MB_OK | MB_ICONERROR | MB_APPLMODAL);
}

namespace {
// Declared ahead because summary calls it, while its definition needs ListWindow, which comes
// further down.
SummaryChoice olderFilesSummary(HWND owner, const std::string& text, const std::string& caption,
                                const std::vector<std::string>& olderFiles);
}  // namespace

SummaryChoice summary(HWND owner, const std::string& text, const std::string& caption,
                      const std::vector<std::string>& olderFiles) {
    // Removal is offered only by the list window, so RemoveOlderFiles can be answered only when
    // there are older files to remove.
    if (!olderFiles.empty()) return olderFilesSummary(owner, text, caption, olderFiles);
    // The configuration stores pointers, not copies: these strings and the vector of buttons must
    // stay alive and unchanged until TaskDialogIndirect returns.
    const std::wstring content = widen(text);
    const std::wstring title = widen(caption);
    const std::wstring openFolder = widen(splintra::window::kOpenFolderCaption);
    std::vector<TASKDIALOG_BUTTON> buttons = {{kOpenFolder, openFolder.c_str()}};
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
    // The fallback has just an OK button, so the folder cannot be opened from it and the answer is
    // Ok however it is closed.
    if (FAILED(::TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
        ::MessageBoxW(owner, content.c_str(), title.c_str(), MB_OK | MB_ICONINFORMATION);
        return SummaryChoice::Ok;
    }
    return pressed == kOpenFolder ? SummaryChoice::OpenFolder : SummaryChoice::Ok;
}

void about(HWND owner) {
    ::MessageBoxW(owner, widen(splintra::window::aboutText()).c_str(),
                  widen(splintra::window::kAboutCaption).c_str(), MB_OK | MB_ICONINFORMATION);
}

// Returns true with fileName replaced by the accepted name. On cancel or failure it returns false
// and leaves fileName as it was, so the caller keeps its earlier choice.
bool openSource(HWND owner, std::wstring& fileName) {
    // "label\0pattern\0...\0\0"
    std::wstring filter;
    // Each label and pattern brings its own null, and the terminator that c_str() guarantees is
    // the second null that ends the list. One filter with label A and pattern *.x becomes A\0*.x\0
    // followed by \0.
    for (const auto& f : splintra::window::sourceFileFilters()) {
        filter += widen(f.label) + L'\0';
        filter += widen(f.pattern) + L'\0';
    }
    // The buffer is input and output at once: the dialog starts from the name in it and writes the
    // accepted one back. At most 32767 of its 32768 characters are copied in, so the last stays
    // zero and ends even an overlong name.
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

// Returns true only when a folder was picked and has a path in the file system; otherwise folder
// is left untouched.
bool chooseFolder(HWND owner, std::wstring& folder) {
    BROWSEINFOW browse{};
    browse.hwndOwner = owner;
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    // The caller owns the returned item list, so it is freed below whether or not it converts to a
    // path.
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
    // One inner vector per row, its cells in the order of columns. The first cell creates the row
    // in the list view, so a row without cells would not appear.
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

    // Starts as a cancel, so WM_CLOSE has only to set done for the close box to report IDCANCEL.
    int closedBy = IDCANCEL;
    bool done = false;
    int dpi = 96;
    SIZE least{};  // the window's least size, frame included
};

// Converts a design size at 96 dpi to the owner's dpi, rounded to the nearest pixel: 75 stays 75
// at 96 dpi and becomes 94 at 120 dpi (93.75).
int scaled(const ListWindow& box, int pixels) {
    return ::MulDiv(pixels, box.dpi, 96);
}

// The height of `text` in `window`'s font, wrapped at `width`.
int textHeight(HWND window, const std::wstring& text, int width) {
    const HDC dc = ::GetDC(window);
    const HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)));
    // DT_CALCRECT draws nothing; it extends the rectangle's bottom to fit the wrapped lines, which
    // gives the height returned.
    RECT r{0, 0, width, 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return r.bottom - r.top;
}

// Places the list, the text below it and the buttons at the bottom right in the client area:
// the text as tall as its lines, the list in what is left.
void layOutListWindow(HWND window, const ListWindow& box) {
    RECT client{};
    ::GetClientRect(window, &client);
    const int margin = scaled(box, 8), gap = scaled(box, 10);
    const int buttonWidth = scaled(box, 75), buttonHeight = scaled(box, 25);
    // Held at zero or above, as is the list's height below, so a very small client area does not
    // produce negative sizes.
    const int width = std::max<int>(client.right - 2 * margin, 0);
    const HWND text = ::GetDlgItem(window, box.textId);
    // Measured again at each layout, because a narrower window wraps the text into more lines,
    // which then take their height from the list.
    const int lines = textHeight(text, widen(box.text), width);
    // Positions are worked out from the bottom up. At 96 dpi, with a client height of 300 and text
    // 40 high, the buttons start at 267, the text at 217, and the list gets 217 - 10 - 8 = 199.
    const int buttonsTop = client.bottom - margin - buttonHeight;
    const int textTop = buttonsTop - gap - lines;
    ::MoveWindow(::GetDlgItem(window, box.listId), margin, margin, width,
                 std::max(textTop - gap - margin, 0), TRUE);
    ::MoveWindow(text, margin, textTop, width, lines, TRUE);
    // The row of buttons ends at the right margin. At 96 dpi, two buttons in a client width of 400
    // start at 400 - 8 - 150 - 10 = 232 and at 317, and the second ends at 392.
    int left = client.right - margin - static_cast<int>(box.buttons.size()) * buttonWidth -
               (static_cast<int>(box.buttons.size()) - 1) * gap;
    for (const ListWindow::Button& button : box.buttons) {
        ::MoveWindow(::GetDlgItem(window, button.id), left, buttonsTop, buttonWidth, buttonHeight,
                     TRUE);
        left += buttonWidth + gap;
    }
}

// Handles the messages of every list window; what differs between the boxes comes from the
// ListWindow in the window's user data. It does not destroy the window itself but sets done, and
// showListWindow cleans up after its loop.
LRESULT CALLBACK listWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* box = reinterpret_cast<ListWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages sent during creation arrive before showListWindow has stored the pointer, so they
    // get the default handling.
    if (box == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_COMMAND:
            for (const ListWindow::Button& button : box->buttons) {
                // IDCANCEL is accepted even if no button has that id, because the Esc key arrives
                // as this command. The older files' box, for example, has no cancel button but
                // still closes on Esc.
                if (LOWORD(wParam) == button.id || LOWORD(wParam) == IDCANCEL) {
                    const int id = LOWORD(wParam);
                    // The handler runs first and may keep the window open by returning false, but
                    // a cancel closes it whatever the handler answers.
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
            // A double-click on the empty part of the list reports item -1; the test keeps that
            // from reaching a handler that uses it as an index into its rows.
            if (item->hdr.idFrom == static_cast<UINT_PTR>(box->listId) &&
                item->hdr.code == NM_DBLCLK && item->iItem >= 0)
                box->doubleClicked(item->iItem);
            break;
        }
        case WM_CLOSE:
            box->done = true;
            return 0;
        case WM_SIZE:
            layOutListWindow(window, *box);
            return 0;
        case WM_GETMINMAXINFO:
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {box->least.cx, box->least.cy};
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
    box.dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(owner, screen);
    auto scale = [&box](int pixels) { return scaled(box, pixels); };
    // A provisional width for creating the controls; layOutListWindow replaces their positions and
    // sizes once the window has its real size.
    int listWidth = 0;
    for (const ListWindow::Column& column : box.columns) listWidth += column.width;
    listWidth += 24;
    // It can be resized and maximized; it is laid out again at each size.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX;
    const HWND window =
        ::CreateWindowExW(WS_EX_DLGMODALFRAME, box.className, widen(box.caption).c_str(), style, 0,
                          0, 0, 0, owner, nullptr, instance, nullptr);
    // Borrowed from the owner, so the box matches it; the font is not deleted here.
    const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(owner, WM_GETFONT, 0, 0));
    // Takes positions and sizes in 96 dpi design pixels and scales them itself, so callers must
    // not pass values already scaled. The id is what GetDlgItem later finds the control by.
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
        // Each distinct icon is added once, and its place in iconNames equals its index in the
        // image list. Rows with warning, error, warning add two icons, and the rows use images 0,
        // 1 and 0. The names are compared as pointers, which suits the system's icon constants.
        for (const wchar_t* name : box.icons) {
            if (std::find(iconNames.begin(), iconNames.end(), name) != iconNames.end()) continue;
            iconNames.push_back(name);
            ::ImageList_AddIcon(images, ::LoadIconW(nullptr, name));
        }
        ::SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    }
    for (std::size_t row = 0; row < box.rows.size(); ++row) {
        // Column 0 must come first: it inserts the row, and the later columns only set texts in a
        // row that already exists.
        for (std::size_t column = 0; column < box.rows[row].size(); ++column) {
            // A named copy, because the item takes a pointer to non-const text that must stay
            // valid during the message.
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
    control(WC_STATICW, widen(box.text), SS_LEFT | SS_NOPREFIX, box.textId, 8, 252, listWidth - 180,
            40);
    // Position 0, 0 is a placeholder until the layout. The first button gets the default style,
    // matching the focus it receives when the window is shown.
    for (std::size_t i = 0; i < box.buttons.size(); ++i)
        control(WC_BUTTONW, widen(box.buttons[i].caption),
                WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), box.buttons[i].id, 0, 0,
                75, 25);

    // Each column as wide as its widest cell or its heading, and no narrower than designed, so
    // that names show whole; the window as wide as its columns, as far as the screen allows.
    int columnsWidth = 0;
    // Measured after the rows are in, since automatic sizing looks at the cells. With cells 210
    // wide, a heading of 60 plus 16 for its padding, and a design width of 120 at 96 dpi, the
    // column becomes 210.
    for (std::size_t column = 0; column < box.columns.size(); ++column) {
        ::SendMessageW(list, LVM_SETCOLUMNWIDTH, column, LVSCW_AUTOSIZE);
        const int cells = static_cast<int>(::SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
        const int heading = static_cast<int>(::SendMessageW(
                                list, LVM_GETSTRINGWIDTHW, 0,
                                reinterpret_cast<LPARAM>(box.columns[column].heading.c_str()))) +
                            scale(16);
        const int width = std::max({cells, heading, scale(box.columns[column].width)});
        ::SendMessageW(list, LVM_SETCOLUMNWIDTH, column, width);
        columnsWidth += width;
    }
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The client area that shows all columns: their widths, room for a vertical scroll bar, both
    // margins and the list's edges. AdjustWindowRectEx then adds the caption and frame, so it must
    // be given the same styles as the window.
    RECT frame{0, 0,
               columnsWidth + ::GetSystemMetrics(SM_CXVSCROLL) + scale(2 * 8) +
                   2 * ::GetSystemMetrics(SM_CXEDGE),
               scale(300)};
    ::AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    const int width = std::min<int>(frame.right - frame.left, work.right - work.left);
    const int height = std::min<int>(frame.bottom - frame.top, work.bottom - work.top);
    // Converted from client to window size in the same way, because WM_GETMINMAXINFO expects a
    // size with the frame included.
    RECT least{0, 0, scale(360), scale(200)};
    ::AdjustWindowRectEx(&least, style, FALSE, WS_EX_DLGMODALFRAME);
    box.least = {least.right - least.left, least.bottom - least.top};
    RECT ownerRect{};
    ::GetWindowRect(owner, &ownerRect);
    // Centred over the owner, then held within the work area's sides. An owner at 100 that is 500
    // wide gives a 700 wide window a left edge of 100 - 100 = 0. The pointer to box is stored
    // before the resize, so the size messages it causes already find it.
    const int left =
        std::clamp<int>(ownerRect.left + (ownerRect.right - ownerRect.left - width) / 2, work.left,
                        std::max<int>(work.left, work.right - width));
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&box));
    ::SetWindowPos(window, nullptr, left, std::max<int>(ownerRect.top, work.top), width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    layOutListWindow(window, box);

    // Modal: the main window waits until the box is answered.
    ::EnableWindow(owner, FALSE);
    ::ShowWindow(window, SW_SHOW);
    ::SetFocus(::GetDlgItem(window, box.buttons.front().id));
    MSG msg{};
    // Ends when a button or the close box has set done, when WM_QUIT arrives (0) or on an error
    // (-1).
    while (!box.done && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Gives the window a dialog's keyboard handling, such as Tab between controls and Esc as
        // IDCANCEL; messages it has handled must not be dispatched again.
        if (::IsDialogMessageW(window, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // This loop has taken the program's quit message, so it is posted again for the outer loop to
    // end too. The owner is enabled before the box is destroyed, since Windows would otherwise
    // activate some other window.
    if (msg.message == WM_QUIT) ::PostQuitMessage(static_cast<int>(msg.wParam));
    ::EnableWindow(owner, TRUE);
    ::DestroyWindow(window);
    ::SetActiveWindow(owner);
    return box.closedBy;
}

// Puts `text` on the clipboard.
void copyText(HWND owner, const std::string& text) {
    // Clipboard text uses CR LF line ends, so each \n gets a \r before it: "a\nb" becomes
    // "a\r\nb".
    std::wstring wide;
    for (wchar_t c : widen(text)) {
        if (c == L'\n') wide += L'\r';
        wide += c;
    }
    if (!::OpenClipboard(owner)) return;
    ::EmptyClipboard();
    // The size counts the terminating null, which CF_UNICODETEXT requires, and the memory must be
    // movable for the clipboard to take it.
    if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t))) {
        std::memcpy(::GlobalLock(memory), wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
        ::GlobalUnlock(memory);
        // On success the system owns the memory and it must not be freed here; only a refused
        // block is still ours.
        if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) ::GlobalFree(memory);
    }
    ::CloseClipboard();
}

// Takes the array by reference so that its length N is deduced, and widens the headings into
// strings the box owns.
template <std::size_t N>
std::vector<ListWindow::Column> columnsOf(const splintra::window::ListColumn (&columns)[N]) {
    std::vector<ListWindow::Column> made;
    for (const auto& column : columns)
        made.push_back({widen(column.heading), column.width, column.number});
    return made;
}

// The summary of a run that found older files: the files a row each, in a window that can be
// resized so that long names show whole, the summary below, and its three buttons.
SummaryChoice olderFilesSummary(HWND owner, const std::string& text, const std::string& caption,
                                const std::vector<std::string>& olderFiles) {
    // The summary's own lines, and the first of the older files' list, whose names are the rows.
    const std::string listed = splintra::olderFilesText(olderFiles);
    // Cuts the list off the end of the text by length alone, so the text must end with exactly
    // what olderFilesText returns. With 120 characters of text and a list of 50, the first 70
    // stay, followed by the list's first line. A list longer than the text leaves only that line.
    const std::string shown = text.substr(0, text.size() - std::min(text.size(), listed.size())) +
                              listed.substr(0, listed.find('\n'));
    ListWindow box{kSummaryClassName,
                   caption,
                   columnsOf(splintra::window::kOlderFileColumns),
                   {},
                   {},
                   shown,
                   kSummaryList,
                   kSummaryText,
                   {{IDOK, "OK"},
                    {kOpenFolder, splintra::window::kOpenFolderCaption},
                    {kRemoveOlderFiles, splintra::window::kRemoveOlderFilesCaption}}};
    for (const std::string& path : olderFiles) box.rows.push_back({splintra::fileNameOf(path)});
    // The default covers OK, Esc and the close box alike, so files are removed only by the button
    // that says so.
    switch (showListWindow(owner, box)) {
        case kOpenFolder:
            return SummaryChoice::OpenFolder;
        case kRemoveOlderFiles:
            return SummaryChoice::RemoveOlderFiles;
        default:
            return SummaryChoice::Ok;
    }
}

}  // namespace

// True only for the Divide button; Close, Esc and the close box all return IDCANCEL and so give
// false.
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
    // Close comes first and is therefore the default button, and it carries IDCANCEL, so it takes
    // the same path as Esc.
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
    // The whole report is put together beforehand, one finding per line with the summary last,
    // ready for Copy all.
    std::string all;
    for (const splintra::window::FindingRow& row : rows) {
        box.rows.push_back(
            {row.error ? splintra::window::kErrorText : splintra::window::kWarningText, row.line,
             row.column, row.record, row.field, row.text});
        box.icons.push_back(row.error ? IDI_ERROR : IDI_WARNING);
        all += row.report + "\n";
    }
    all += summary + "\n";
    // Row numbers match indexes into rows because the list is filled in that order and is not
    // sorted.
    box.doubleClicked = [&](int row) {
        copyText(owner, rows[static_cast<std::size_t>(row)].report);
    };
    // False for Copy all keeps the window open, so the user can go on reading after copying.
    box.pressed = [&](int id) {
        if (id == kCopyAll) copyText(owner, all);
        return id != kCopyAll;
    };
    showListWindow(owner, box);
}

// Asks before dividing a file with findings. No is the default in both forms of the box, so
// pressing Enter at once does not start a division.
splintra::window::DivideChoice askDivideAnyway(HWND owner, const std::string& question) {
    using splintra::window::DivideChoice;
    const std::wstring content = widen(question);
    const std::wstring title = widen(splintra::window::kApplicationTitle);
    const std::wstring repair = widen(splintra::window::kRepairAndDivideCaption);
    const TASKDIALOG_BUTTON buttons[] = {{kRepairAndDivide, repair.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.dwFlags = TDF_POSITION_RELATIVE_TO_WINDOW;
    config.dwCommonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = TD_WARNING_ICON;
    config.pszContent = content.c_str();
    config.cButtons = 1;
    config.pButtons = buttons;
    config.nDefaultButton = IDNO;
    int pressed = IDNO;
    if (FAILED(::TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
        // The fallback cannot show the repair button, so only Divide and Cancel can come out of
        // it.
        pressed = ::MessageBoxW(owner, content.c_str(), title.c_str(),
                                MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    }
    if (pressed == kRepairAndDivide) return DivideChoice::RepairAndDivide;
    // Only an explicit Yes divides; any other id counts as a refusal.
    return pressed == IDYES ? DivideChoice::Divide : DivideChoice::Cancel;
}

void showInExplorer(const std::string& folder, const std::string& file) {
    // With a count of 0, the item itself is what gets selected, in a window of its parent folder.
    // If the file has no item list or the shell call fails, the folder is simply opened without a
    // selection.
    if (PIDLIST_ABSOLUTE item = ::ILCreateFromPathW(widen(file).c_str())) {
        const HRESULT shown = ::SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
        ::ILFree(item);
        if (SUCCEEDED(shown)) return;
    }
    ::ShellExecuteW(nullptr, L"open", widen(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace boxes

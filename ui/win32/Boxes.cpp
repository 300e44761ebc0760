#include "Boxes.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <vector>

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

void showInExplorer(const std::string& folder, const std::string& file) {
    if (PIDLIST_ABSOLUTE item = ::ILCreateFromPathW(widen(file).c_str())) {
        const HRESULT shown = ::SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
        ::ILFree(item);
        if (SUCCEEDED(shown)) return;
    }
    ::ShellExecuteW(nullptr, L"open", widen(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace boxes

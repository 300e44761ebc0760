// Splintra on Windows: divides an ADIF log into numbered files of at most N QSO records each.

#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include "MainForm.h"
#include "windows/WideNames.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS |
                                                       ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    // The file dialog and Explorer's "select this file" are COM.
    const HRESULT com =
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    int code = 0;
    {
        MainForm Form1(instance);
        // A log dropped onto the program or its shortcut, sent to it or opened with it.
        int count = 0;
        if (LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
            if (count > 1) Form1.setSource(splintra::narrow(arguments[1]));
            ::LocalFree(arguments);
        }
        Form1.show(showCommand);
        code = Form1.messageLoop();
    }
    if (SUCCEEDED(com)) ::CoUninitialize();
    return code;
}

#include <windows.h>
// after windows.h
#include <shellapi.h>

#include "Process.h"
#include "windows/WideNames.h"

void prepareProcess() {}

// The narrow argv is in the ANSI code page, which cannot hold every name: the wide command line
// can.
std::vector<std::string> commandLineArguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    if (LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) arguments.push_back(splintra::narrow(wide[i]));
        ::LocalFree(wide);
    }
    return arguments;
}

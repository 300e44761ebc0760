/*
 * Finds the user's profile folder, without trailing separators, or returns empty on failure.
 */
#include <windows.h>
// after windows.h
#include <shlobj.h>

#include "HomeFolder.h"
#include "windows/WideNames.h"

namespace splintra::window {

std::string homeFolder() {
    // The shell allocates this buffer; it is freed whether the call succeeds or not.
    PWSTR path = nullptr;
    std::string home;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path)))
        home = splintra::narrow(path);
    ::CoTaskMemFree(path);
    while (!home.empty() && (home.back() == '\\' || home.back() == '/')) home.pop_back();
    return home;
}

}  // namespace splintra::window

/*
 * Finds the home folder from HOME or, when that is unset or empty, from the user's password entry.
 */
#include "HomeFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace splintra::window {

std::string homeFolder() {
    std::string home;
    if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') {
        home = env;
    } else if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr) {
        home = entry->pw_dir;
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // Root becomes empty, so "~/x" expands to "/x".
    return home == "/" ? std::string() : home;
}

}  // namespace splintra::window

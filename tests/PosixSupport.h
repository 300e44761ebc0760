#pragma once

// Test helpers that need POSIX calls.

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace splintra::test {

// Runs `body` in a child process with a private mount namespace, so whatever it mounts goes away
// with it. Returns the child's exit code; 77 when no such namespace can be had here.
inline int inPrivateMounts(const std::function<int()>& body) {
    if (::geteuid() != 0) return 77;
    const pid_t child = ::fork();
    if (child < 0) return 77;
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(77);
        int result = 3;
        try {
            result = body();
        } catch (...) {
        }
        ::_exit(result);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace splintra::test

#pragma once

#include <dirent.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Division.h"

namespace splintra::test {

/// A fresh folder for one test, removed with everything in it afterwards.
class ScopedTempDir {
  public:
    ScopedTempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "splintra-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~ScopedTempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Names of the entries in a folder, sorted.
inline std::set<std::string> listFolder(const std::string& path) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.insert(entry.path().filename().string());
    return names;
}

/// Number of file descriptors this process has open.
inline int openDescriptors() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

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

/// Records what a run tells its host, for checking afterwards.
class RecordingHost : public RunHost {
  public:
    void started(std::int64_t total) override { totalBytes = total; }
    void progressed(std::int64_t done) override {
        doneBytes = done;
        ++progressCalls;
        if (onProgress) onProgress();
    }
    void finished(std::int64_t n) override { files = n; }
    void refused(const std::string& message) override { refusals.push_back(message); }
    void olderFilesFound(const std::vector<std::string>& paths) override { older = paths; }

    std::int64_t totalBytes = -1;
    std::int64_t doneBytes = -1;
    int progressCalls = 0;
    std::int64_t files = -1;  ///< -1 until finished
    std::function<void()> onProgress;
    std::vector<std::string> refusals;
    std::vector<std::string> older;
};

}  // namespace splintra::test

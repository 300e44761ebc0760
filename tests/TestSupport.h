/*
 * Helpers for tests that work on real files: a temporary folder that cleans up after itself,
 * byte-exact reading and writing, a handle count for finding leaks, generated QSO records and a
 * host that stores what it is told. A test usually creates a ScopedTempDir first, builds its paths
 * with file(), and compares what readFile() or listFolder() gives back. The folder must outlive
 * whatever uses those paths, because its destructor deletes them.
 */
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Division.h"
#include "OlderOutputs.h"
#include "Progress.h"
#include "ReadTexts.h"
#include "Texts.h"

namespace splintra::test {

/// A fresh folder for one test, removed with everything in it afterwards.
class ScopedTempDir {
  public:
    ScopedTempDir() {
        static std::mt19937_64 random{std::random_device{}()};
        // create_directory returns false when the folder already exists, so a name is kept only if
        // this call made it; other failures throw.
        for (;;) {
            const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                               ("splintra-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(path)) {
                // Forward slashes on every platform, to match the "/" that file() adds.
                path_ = path.generic_string();
                return;
            }
        }
    }
    ~ScopedTempDir() {
        // Both calls take an error code so that the destructor does not throw. Owner rights come
        // back first, since entries cannot be removed from a folder that a test made read-only.
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the same folder a second time, possibly while the other object still
    // uses it.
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
    // A file that cannot be opened reads as an empty string, so check with listFolder() where
    // missing and empty must differ.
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

/// The real logs in the shared samples folder, sorted; none when it is absent.
inline std::vector<std::filesystem::path> samples(const std::string& folder) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        // The comparison is case-sensitive: "x.ADI" is passed over.
        if (entry.path().extension() == ".adi") found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

/// Number of files (descriptors, handles) this process has open.
inline int openDescriptors() {
#ifdef _WIN32
    DWORD count = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &count);
    return static_cast<int>(count);
#else
    int count = 0;
    // The iteration itself holds a descriptor open and counts it, so only the difference between
    // two calls means anything.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
#endif
}

/// QSO records "<CALL:6>DL0001 <eor>" and on, each followed by `lineEnd`.
inline std::string callRecords(int count, const std::string& lineEnd = "\r\n", int first = 1) {
    std::string text;
    // Adding 100000 and dropping two digits pads to four: 7 becomes "100007", then "0007". From
    // 10000 on the digits start again at "0000", so calls are distinct only within 10000
    // consecutive numbers.
    for (int i = first; i < first + count; ++i)
        text += "<CALL:6>DL" + std::to_string(100000 + i).substr(2) + " <eor>" + lineEnd;
    return text;
}

/// Records what a run tells its host, for checking afterwards.
class RecordingHost : public RunHost {
  public:
    void started(std::int64_t total) override { totalBytes = total; }
    void progressed(std::int64_t done) override {
        doneBytes = done;
        ++progressCalls;
        // Runs after the fields are updated, so the callback already sees the new doneBytes and
        // progressCalls. Calling an empty std::function would throw, hence the test.
        if (onProgress) onProgress();
    }
    void finished(const RunResult& result) override {
        files = result.files;
        header = result.header;
        repair = result.repair;
    }
    void refused(const Refusal& refusal) override { refusals.push_back(refusal.text); }
    // Replaces the earlier list, whereas refusals, warnings and set-aside lines pile up over
    // calls.
    void olderFilesFound(const std::vector<std::string>& paths) override { older = paths; }
    void warned(const std::string& message) override { warnings.push_back(message); }
    void recordSetAside(const std::string& line) override { setAside.push_back(line); }

    std::int64_t totalBytes = -1;
    std::int64_t doneBytes = -1;
    int progressCalls = 0;
    std::int64_t files = -1;  ///< -1 until finished
    std::string header;
    RepairReport repair;
    std::function<void()> onProgress;
    std::vector<std::string> refusals;
    std::vector<std::string> older;
    std::vector<std::string> warnings;
    std::vector<std::string> setAside;
};

}  // namespace splintra::test

// The output file's platform calls on POSIX: an unnamed file (O_TMPFILE) linked to its name once
// complete, or, where the file system has none, a hidden temporary file renamed, which a later
// run removes if a killed one left it. The file it replaces is let go of on a thread of its own.

#include "OutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "TemporaryRegistry.h"

namespace splintra {

namespace {

constinit TemporaryRegistry<char, 4096> temporaries;

extern "C" void removeTemporariesAndDie(int signal) {
    const int saved = errno;
    temporaries.forEach([](const char* path) { ::unlink(path); });
    errno = saved;
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

std::atomic<bool> unnamedAllowed{true};

// An unnamed file is given its name through /proc, which a chroot may lack.
bool canNameUnnamedFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

std::string folderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

constexpr std::string_view kTemporaryPrefix = ".splintra-";

// A run that was killed on a file system without unnamed files leaves its hidden temporary files
// behind. Each run holds a lock on its own for as long as it lives, so that one whose lock can
// be taken, and that has not been written to for a minute, belongs to no running process.
void removeAbandonedTemporaries(const std::string& folder) {
    static std::mutex mutex;
    static std::vector<std::string> swept;  // once per folder and process is enough
    {
        std::lock_guard lock(mutex);
        if (std::find(swept.begin(), swept.end(), folder) != swept.end()) return;
        swept.push_back(folder);
    }
    DIR* entries = ::opendir(folder.c_str());
    if (entries == nullptr) return;
    const time_t minuteAgo = ::time(nullptr) - 60;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(kTemporaryPrefix) || name.size() != kTemporaryPrefix.size() + 8)
            continue;
        const int fd = ::openat(::dirfd(entries), entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime < minuteAgo &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(entries), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(entries);
}

// Closes handles on a thread of its own. Removing a name leaves the file's storage to be freed by
// its last close, and freeing a large file takes a while (about 40 µs for 240 KB on tmpfs): a
// run holds each file it replaces open across the removal and hands the handle over here.
class Releaser {
  public:
    /// Closes `fd` soon.
    void post(int fd) {
        std::lock_guard lock(mutex_);
        // Past a few handles the thread has fallen behind; they count against the process's
        // limit, so close here.
        if (pending_.size() >= kMaxPending) {
            ::close(fd);
            return;
        }
        if (!started_) {
            try {
                std::thread([this] { run(); }).detach();
            } catch (const std::system_error&) {
                ::close(fd);
                return;
            }
            started_ = true;
        }
        pending_.push_back(fd);
        changed_.notify_all();
    }

    /// Returns once every handle posted has been closed; while the thread is held, closes
    /// them itself.
    void settle() {
        std::unique_lock lock(mutex_);
        if (held_) {
            for (int fd : pending_) ::close(fd);
            pending_.clear();
        }
        changed_.wait(lock, [this] { return pending_.empty() && !closing_; });
    }

    /// Holds the thread back from closing, as a thread that falls behind would be.
    void hold(bool held) {
        std::lock_guard lock(mutex_);
        held_ = held;
        changed_.notify_all();
    }

  private:
    static constexpr std::size_t kMaxPending = 16;

    [[noreturn]] void run() {
        std::unique_lock lock(mutex_);
        std::vector<int> batch;
        for (;;) {
            changed_.wait(lock, [this] { return !pending_.empty() && !held_; });
            batch.swap(pending_);
            closing_ = true;
            lock.unlock();
            for (int fd : batch) ::close(fd);
            batch.clear();
            lock.lock();
            closing_ = false;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> pending_;
    bool closing_ = false;
    bool started_ = false;
    bool held_ = false;
};

// Never destroyed: its thread lives as long as the process.
Releaser& releaser() {
    static Releaser* const instance = new Releaser;
    return *instance;
}

// Removes whatever is at `path`, a symbolic link itself, and leaves its last close to the
// releasing thread; 0 when nothing is there. The handle that keeps it from being freed at once
// is an O_PATH one: it opens nothing for reading, so a device or a FIFO there is never touched.
int removeReplaced(const std::string& path) {
    const int held = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    const int code = ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    if (held >= 0) releaser().post(held);
    return code;
}

}  // namespace

void OutputFile::settleReleases() {
    releaser().settle();
}

void OutputFile::holdReleases(bool hold) {
    releaser().hold(hold);
}

void OutputFile::removeTemporariesOnSignals() {
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndDie;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, s);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(s, &action, nullptr);
}

int OutputFile::removeOnSignals(const std::string& path) {
    return temporaries.add(path);
}

void OutputFile::forgetOnSignals(int& registration) {
    temporaries.remove(registration);
}

void OutputFile::allowUnnamedFiles(bool allow) {
    unnamedAllowed = allow;
}

int OutputFile::openTemporary(unsigned permissions) {
    // The replaced files' handles that wait for the releasing thread count against the limit of
    // open files: at the limit, they are let go of first.
    const auto open = [](const char* path, int flags, unsigned mode) {
        const int fd = ::open(path, flags, mode);
        if (fd >= 0 || errno != EMFILE) return fd;
        settleReleases();
        return ::open(path, flags, mode);
    };
    const std::string folder = folderOf(path_);
    if (unnamedAllowed && canNameUnnamedFiles()) {
        const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, permissions);
        if (fd >= 0) {
            handle_.reset(fd);
            return 0;
        }
        // EISDIR: a kernel without O_TMPFILE; EOPNOTSUPP: a file system without it.
        if (errno != EISDIR && errno != EOPNOTSUPP) return errno;
    }
    removeAbandonedTemporaries(folder);
    static thread_local std::mt19937 random{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const std::string prefix = folder == "." ? std::string() : folder;
    for (int attempt = 0;; ++attempt) {
        std::string name = prefix + std::string(kTemporaryPrefix);
        for (int k = 0; k < 8; ++k) name += kLetters[random() % (sizeof kLetters - 1)];
        // Registered before it exists, so that a signal never misses it.
        registration_ = temporaries.add(name);
        const int fd =
            open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, permissions);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);  // it is ours while we live
            handle_.reset(fd);
            temporaryPath_ = std::move(name);
            return 0;
        }
        const int code = errno;
        temporaries.remove(registration_);
        if (code != EEXIST || attempt == 100) return code;
    }
}

int OutputFile::writeAll(std::string_view first, std::string_view second) {
    const int fd = static_cast<int>(handle_.get());
    iovec parts[2] = {{const_cast<char*>(first.data()), first.size()},
                      {const_cast<char*>(second.data()), second.size()}};
    iovec* part = parts;
    int count = 2;
    for (;;) {
        while (count > 0 && part->iov_len == 0) {
            ++part;
            --count;
        }
        if (count == 0) return 0;
        ssize_t n = ::writev(fd, part, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        for (; count > 0 && static_cast<std::size_t>(n) >= part->iov_len; ++part, --count)
            n -= static_cast<ssize_t>(part->iov_len);
        if (count == 0) return 0;
        part->iov_base = static_cast<char*>(part->iov_base) + n;
        part->iov_len -= static_cast<std::size_t>(n);
    }
}

int OutputFile::closeAndName() {
    if (temporaryPath_.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(handle_.get());
        // Another run may give the name to its own file between the two calls: then again.
        for (int attempt = 0;; ++attempt) {
            if (const int code = removeReplaced(path_)) return code;
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0)
                break;
            if (errno != EEXIST || attempt == 100) return errno;
        }
        if (const int code = handle_.reset()) {
            ::unlink(path_.c_str());
            return code;
        }
        return 0;
    }
    if (const int code = handle_.reset()) return code;
    if (const int code = removeReplaced(path_)) return code;
    if (::rename(temporaryPath_.c_str(), path_.c_str()) != 0) return errno;
    temporaries.remove(registration_);
    temporaryPath_.clear();
    return 0;
}

void OutputFile::removeTemporary() noexcept {
    handle_.reset();
    if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
    temporaries.remove(registration_);
    temporaryPath_.clear();
}

}  // namespace splintra

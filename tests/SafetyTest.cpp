// What a run promises about its outputs: the source is never one of them, nothing unfinished
// survives a signal, outputs are as private as the source, and runs side by side both finish.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <thread>

#include "Division.h"
#include "Errors.h"
#include "LogCheck.h"
#include "OutputFile.h"
#include "PosixSupport.h"
#include "TestSupport.h"

namespace splintra {
namespace {

using test::readFile;
using test::RecordingHost;
using test::ScopedTempDir;
using test::writeFile;

std::string log(int records) {
    std::string text = "h <eoh>\r\n";
    for (int i = 0; i < records; ++i) text += "<CALL:5>K" + std::to_string(1000 + i) + " <eor>\r\n";
    return text;
}

// The file of the records set aside is an output like the numbered ones.
TEST(SafetyTest, ASourceLinkedToAnOutputIsRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* target;
        bool repair;
    } cases[] = {{"A_1.adi", false}, {"A_rejected.adi", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        ScopedTempDir dir;
        const std::string content = log(10) + "<CALL:9>K1AB<eor>\r\n";
        writeFile(dir.file(c.target), content);
        ASSERT_EQ(::symlink(c.target, dir.file("A.ADI").c_str()), 0);
        RecordingHost host;
        DivisionOptions options;
        options.limits.records = 3;
        options.repair = c.repair;
        EXPECT_EQ(DivisionRun().run(dir.file("A.ADI"), options, host).files, 0);
        EXPECT_EQ(host.refusals, std::vector<std::string>{sourceIsOutputText(dir.file(c.target))});
        EXPECT_EQ(readFile(dir.file(c.target)), content);
        EXPECT_EQ(test::listFolder(dir.path()), (std::set<std::string>{"A.ADI", c.target}));
    }
}

// sl/L.adi -> L_1.adi -> ../real.adi: writing sl/L_1.adi would replace a link that the source
// path goes through, so that it read another file.
TEST(SafetyTest, ALinkOnTheWayToTheSourceNamedLikeAnOutputIsRefused) {
    ScopedTempDir dir;
    const std::string content = log(6);
    writeFile(dir.file("real.adi"), content);
    std::filesystem::create_directory(dir.file("sl"));
    ASSERT_EQ(::symlink("../real.adi", dir.file("sl/L_1.adi").c_str()), 0);
    ASSERT_EQ(::symlink("L_1.adi", dir.file("sl/L.adi").c_str()), 0);
    RecordingHost host;
    EXPECT_EQ(DivisionRun().run(dir.file("sl/L.adi"), 2, host).files, 0);
    EXPECT_EQ(host.refusals, std::vector<std::string>{sourceIsOutputText(dir.file("sl/L_1.adi"))});
    EXPECT_EQ(test::listFolder(dir.file("sl")), (std::set<std::string>{"L.adi", "L_1.adi"}));
    EXPECT_EQ(readFile(dir.file("sl/L.adi")), content);
}

// real/A.ADI links to view/A_1.adi, and view is real mounted a second time: the output that
// real/A_1.adi would be is the source itself, whatever its path says.
TEST(SafetyTest, ASourceLinkedToAnOutputThroughABindMountIsRefused) {
    ScopedTempDir dir;
    const std::string content = log(10);
    const std::string real = dir.file("real"), view = dir.file("view");
    std::filesystem::create_directory(real);
    std::filesystem::create_directory(view);
    writeFile(real + "/A_1.adi", content);
    ASSERT_EQ(::symlink((view + "/A_1.adi").c_str(), (real + "/A.ADI").c_str()), 0);
    const int result = test::inPrivateMounts([&] {
        if (::mount(real.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0) return 77;
        RecordingHost host;
        DivisionRun run;
        const bool refused = run.run(real + "/A.ADI", 3, host).files == 0 &&
                             host.refusals.size() == 1 && readFile(real + "/A_1.adi") == content &&
                             test::listFolder(real) == std::set<std::string>{"A.ADI", "A_1.adi"};
        return refused ? 0 : 1;
    });
    if (result == 77) GTEST_SKIP() << "needs root and a private mount namespace";
    EXPECT_EQ(result, 0) << "the run went on, or wrote something";
    EXPECT_EQ(readFile(real + "/A_1.adi"), content);
}

// A log reached through /proc is divided beside the file it is; one that is in no folder any
// more (removed while open) only into a folder given.
TEST(SafetyTest, ASourceThroughProcIsNamedAfterItsFile) {
    ScopedTempDir dir;
    writeFile(dir.file("LOG.adi"), log(2));
    const int fd = ::open(dir.file("LOG.adi").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string through = "/proc/self/fd/" + std::to_string(fd);
    RecordingHost host;
    DivisionRun run;
    EXPECT_EQ(run.run(through, 1, host).files, 2);
    EXPECT_EQ(readFile(dir.file("LOG_2.adi")), "h <eoh>\r\n<CALL:5>K1001 <eor>\r\n");
    ASSERT_EQ(::unlink(dir.file("LOG.adi").c_str()), 0);
    EXPECT_EQ(run.run(through, 1, host).files, 0);
    EXPECT_EQ(host.refusals, std::vector<std::string>{sourceWithoutFolderText(through)});
    DivisionOptions options;
    options.limits.records = 1;
    options.outputFolder = dir.file("out");
    EXPECT_EQ(run.run(through, options, host).files, 2);
    EXPECT_EQ(test::listFolder(dir.file("out")).size(), 2u);
    ::close(fd);
}

// /dev/shm is a folder like any other: a log there, and a link there to a log elsewhere, are
// divided beside themselves.
TEST(SafetyTest, ALogInDevShmIsDividedBesideItself) {
    std::error_code error;
    const std::string shm = "/dev/shm/splintra-test-" + std::to_string(::getpid());
    if (!std::filesystem::create_directory(shm, error) || error) GTEST_SKIP() << "no /dev/shm here";
    ScopedTempDir dir;
    writeFile(dir.file("real.adi"), log(2));
    writeFile(shm + "/LOG.adi", log(2));
    ASSERT_EQ(::symlink(dir.file("real.adi").c_str(), (shm + "/L.adi").c_str()), 0);
    RecordingHost host;
    EXPECT_EQ(DivisionRun().run(shm + "/LOG.adi", 1, host).files, 2);
    EXPECT_EQ(DivisionRun().run(shm + "/L.adi", 1, host).files, 2);
    const std::set<std::string> files = test::listFolder(shm);
    std::filesystem::remove_all(shm);
    EXPECT_EQ(files, (std::set<std::string>{"L.adi", "L_1.adi", "L_2.adi", "LOG.adi", "LOG_1.adi",
                                            "LOG_2.adi"}));
    EXPECT_EQ(test::listFolder(dir.path()), std::set<std::string>{"real.adi"});
}

TEST(SafetyTest, HardLinksAndLinksInAnOutputsPlaceLeaveTheSourceAlone) {
    ScopedTempDir dir;
    const std::string content = log(10);
    writeFile(dir.file("B.ADI"), content);
    ASSERT_EQ(::link(dir.file("B.ADI").c_str(), dir.file("B_1.adi").c_str()), 0);
    ASSERT_EQ(::symlink("B.ADI", dir.file("B_2.adi").c_str()), 0);
    RecordingHost host;
    DivisionRun run;
    EXPECT_EQ(run.run(dir.file("B.ADI"), 3, host).files, 4);
    EXPECT_EQ(readFile(dir.file("B.ADI")), content);
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("B_2.adi")));
    EXPECT_EQ(readFile(dir.file("B_1.adi")), log(3));
    EXPECT_EQ(readFile(dir.file("B_4.adi")), "h <eoh>\r\n<CALL:5>K1009 <eor>\r\n");
}

TEST(SafetyTest, OutputsTakeTheSourcesPermissionsLessTheUmask) {
    const std::pair<mode_t, mode_t> cases[] = {
        {0600, 0600}, {0644, 0644}, {0640, 0640}, {0777, 0644}, {0666, 0644}};
    const mode_t old = ::umask(022);
    for (const auto& [source, output] : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << source);
        ScopedTempDir dir;
        writeFile(dir.file("LOG.adi"), log(2));
        ASSERT_EQ(::chmod(dir.file("LOG.adi").c_str(), source), 0);
        RecordingHost host;
        DivisionRun run;
        EXPECT_EQ(run.run(dir.file("LOG.adi"), 1, host).files, 2);
        struct stat st {};
        ASSERT_EQ(::stat(dir.file("LOG_2.adi").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, output);
    }
    ::umask(old);
}

// Two runs into one folder at once: each either writes the whole series or is refused at once,
// writing nothing; the folder holds one run's series, and no lock is left.
TEST(SafetyTest, TwoRunsIntoOneSeriesAtOnceNeverMix) {
    ScopedTempDir dir;
    const std::string content = log(300);
    writeFile(dir.file("LOG.adi"), content);
    int divided[2] = {}, refused[2] = {};
    std::thread runs[2];
    for (int i = 0; i < 2; ++i) {
        runs[i] = std::thread([&, i] {
            DivisionRun run(64);
            for (int k = 0; k < 5; ++k) {
                RecordingHost host;
                const std::int64_t files = run.run(dir.file("LOG.adi"), 1, host).files;
                divided[i] += files == 300;
                refused[i] += host.refusals == std::vector<std::string>{
                                                   "Another run is dividing into " + dir.path()};
            }
        });
    }
    for (auto& t : runs) t.join();
    EXPECT_EQ(divided[0] + refused[0], 5);
    EXPECT_EQ(divided[1] + refused[1], 5);
    EXPECT_GE(divided[0] + divided[1], 5);
    EXPECT_EQ(test::listFolder(dir.path()).size(), 301u);
    EXPECT_EQ(readFile(dir.file("LOG_300.adi")), "h <eoh>\r\n<CALL:5>K1299 <eor>\r\n");
}

struct SignalCase {
    const char* name;
    bool unnamed;  // outputs unnamed until complete; else hidden temporary files
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class SignalTest : public testing::TestWithParam<SignalCase> {};

// A child process divides a log and is signalled in the middle of its first file.
TEST_P(SignalTest, NothingUnfinishedSurvives) {
    const SignalCase& c = GetParam();
    ScopedTempDir dir;
    writeFile(dir.file("LOG.adi"), log(5000));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OutputFile::allowUnnamedFiles(c.unnamed);
        OutputFile::removeTemporariesOnSignals();
        struct Host : RecordingHost {
            void progressed(std::int64_t) override {
                bool hidden = false;
                for (const auto& name : test::listFolder(folder)) hidden |= name[0] == '.';
                // The unfinished file is there, visible or not, as the case says.
                if (hidden == unnamed) ::_exit(3);
                ::raise(signal);
            }
            std::string folder;
            bool unnamed;
            int signal;
        } host;
        host.folder = dir.path();
        host.unnamed = c.unnamed;
        host.signal = c.signal;
        DivisionRun run(4096);
        run.run(dir.file("LOG.adi"), 0, host);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal);
    // Not even a kill leaves a lock behind.
    EXPECT_EQ(test::listFolder(dir.path()), std::set<std::string>{"LOG.adi"});
    RecordingHost host;
    EXPECT_EQ(DivisionRun().run(dir.file("LOG.adi"), 1000, host).files, 5);
    EXPECT_EQ(test::listFolder(dir.path()).size(), 6u);
}

// At the limit of open files, the handles of replaced files that wait to be let go of are let
// go of first: a new output still opens.
TEST(SafetyTest, ReplacedFilesWaitingToBeLetGoOfYieldAtTheLimitOfOpenFiles) {
    ScopedTempDir dir;
    for (int i = 0; i < 16; ++i) writeFile(dir.file("old" + std::to_string(i)), "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OutputFile::holdReleases(true);
        for (int i = 0; i < 16; ++i) {
            OutputFile replacing(dir.file("old" + std::to_string(i)));
            replacing.write("new");
            replacing.commit();  // its old file's handle waits
        }
        // No descriptor is free now but those the waiting handles hold: every gap below the
        // highest one open is filled, and the limit is set just above it.
        int highest = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            highest = std::max(highest, std::stoi(entry.path().filename().string()));
        for (int fd = ::dup(0); fd >= 0; fd = ::dup(0)) {
            if (fd > highest) {
                ::close(fd);
                break;
            }
        }
        const rlimit limit{static_cast<rlim_t>(highest + 1), static_cast<rlim_t>(highest + 1)};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(77);
        try {
            OutputFile fresh(dir.file("fresh"));
            fresh.write("fresh");
            fresh.commit();
        } catch (const Error& e) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot lower the limit of open files";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the new output found no free descriptor";
    EXPECT_EQ(readFile(dir.file("fresh")), "fresh");
}

// Hidden temporary files that a killed run left are removed by a later run in their folder:
// those that no living run holds locked, and that have lain untouched for a minute.
// The check reads only the bytes the log held when it was opened; a log that shrinks under it
// is named, and the check stops.
TEST(SafetyTest, ALogThatShrinksWhileItIsCheckedStopsTheCheck) {
    ScopedTempDir dir;
    const std::string path = dir.file("LOG.adi");
    // A record without its fields first, and more than the check reads ahead after it.
    std::string text = "h <eoh>\r\n<CALL:4>K1AB<eor>\r\n";
    while (text.size() < (std::size_t{8} << 20)) text += log(1000).substr(9);
    writeFile(path, text);
    bool shrunk = false;
    try {
        LogCheck::run(path, [&](const Finding&) {
            if (!std::exchange(shrunk, true)) std::filesystem::resize_file(path, text.size() / 4);
        });
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::CheckedSourceChanged);
        EXPECT_EQ(e.what(), path + " changed while it was being checked");
        EXPECT_EQ(e.detail(), "");
    }
    EXPECT_TRUE(shrunk);
}

TEST(SafetyTest, AbandonedTemporaryFilesAreRemoved) {
    ScopedTempDir dir;
    writeFile(dir.file("LOG.adi"), log(3));
    const std::string abandoned = dir.file(".splintra-abandon1"),
                      held = dir.file(".splintra-heldbyme"), fresh = dir.file(".splintra-freshone");
    const timeval old[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    for (const std::string& path : {abandoned, held, fresh}) writeFile(path, "half a file");
    ASSERT_EQ(::utimes(abandoned.c_str(), old), 0);
    ASSERT_EQ(::utimes(held.c_str(), old), 0);
    const int lock = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OutputFile::allowUnnamedFiles(false);
        RecordingHost host;
        ::_exit(DivisionRun().run(dir.file("LOG.adi"), 1, host).files == 3 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(lock);
    EXPECT_EQ(test::listFolder(dir.path()),
              (std::set<std::string>{".splintra-freshone", ".splintra-heldbyme", "LOG.adi",
                                     "LOG_1.adi", "LOG_2.adi", "LOG_3.adi"}));
}

INSTANTIATE_TEST_SUITE_P(Outputs, SignalTest,
                         testing::Values(SignalCase{"UnnamedTerm", true, SIGTERM},
                                         SignalCase{"UnnamedKill", true, SIGKILL},
                                         SignalCase{"HiddenInterrupt", false, SIGINT},
                                         SignalCase{"HiddenTerm", false, SIGTERM},
                                         SignalCase{"HiddenHangUp", false, SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace splintra

// splintra-split end to end: the real program, its output and its exit codes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "Division.h"
#include "TestSupport.h"

namespace splintra {
namespace {

using test::ScopedTempDir;

std::vector<std::filesystem::path> samples() {
    return test::samples(SPLINTRA_SAMPLES_DIR);
}

struct CommandResult {
    int exitCode;
    std::string out;
};

CommandResult runCommand(const std::string& command) {
    CommandResult result{-1, {}};
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) result.out.append(buf, n);
    int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Starts splintra-split with `args` in `folder`, its output into `log`.
pid_t startTool(const std::string& folder, const std::vector<std::string>& args,
                const std::string& log) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
    ::dup2(out, 1);
    ::dup2(out, 2);
    std::vector<char*> argv{const_cast<char*>(SPLINTRA_SPLIT)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(SPLINTRA_SPLIT, argv.data());
    ::_exit(127);
}

// Whether `pid` holds a lock on the file or folder at `path`, as /proc/locks tells: "1: FLOCK
// ADVISORY WRITE PID MAJOR:MINOR:INODE 0 EOF".
bool holdsLock(pid_t pid, const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    std::ifstream locks("/proc/locks");
    const std::string inode = ":" + std::to_string(info.st_ino);
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, owner, place;
        fields >> number >> kind >> mode >> access >> owner >> place;
        if (owner == std::to_string(pid) && place.ends_with(inode)) return true;
    }
    return false;
}

// Waits until `pid` holds the lock on `path`; false when it ended first.
bool waitForLock(pid_t pid, const std::string& path) {
    for (;;) {
        if (holdsLock(pid, path)) return true;
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

int exitCodeOf(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(SplitToolTest, DividesRealLogsAndReportsLikeTheWindow) {
    const auto all = samples();
    if (all.empty()) GTEST_SKIP() << "no samples in " << SPLINTRA_SAMPLES_DIR;
    ScopedTempDir dir;
    for (const auto& sample : all)
        std::filesystem::copy_file(sample, dir.file(sample.filename().string()));
    const std::string tool = std::string("'") + SPLINTRA_SPLIT + "' ";

    CommandResult r =
        runCommand("cd '" + dir.path() + "' && " + tool + "-n 500 hrd-wsjtx-EI3CTB.adi");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "ADIF file is divided for 30 files\n");
    EXPECT_TRUE(std::filesystem::exists(dir.file("hrd-wsjtx-EI3CTB_30.adi")));

    r = runCommand(tool + "--records=0x10 '" + dir.file("fle-G8TJZ-RS44.adi") + "'");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "ADIF file is divided for 1 files\n");

    r = runCommand(tool + "-n -3 '" + dir.file("Log4OM.adi") + "'");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "ADIF file is divided for 1 files\n");

    r = runCommand(tool + "'" + dir.file("logger32-Log32Sync.adi") + "'");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "ADIF file is divided for 1 files\n");
}

// Failures read "splintra-split: PATH: REASON" in the system's words; expected conditions keep
// their texts after the program's name.
TEST(SplitToolTest, FailuresAndUsage) {
    ScopedTempDir dir;
    const std::string tool = std::string("'") + SPLINTRA_SPLIT + "' ";
    test::writeFile(dir.file("NOHEADER.ADI"), "no header here\r\n");
    test::writeFile(dir.file("LOG.adi"), "h<eoh>\r\n<C:1>A<eor>\r\n<C:1>B<eor>\r\n");
    std::filesystem::create_directory(dir.file("DIR.ADI"));
    std::filesystem::create_directory(dir.file("LOG_2.adi"));
    ASSERT_EQ(::mkfifo(dir.file("FIFO.adi").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("missing", dir.file("nowhere").c_str()), 0);
    const struct {
        std::string args, out;
    } failures[] = {
        {"'" + dir.file("NOPE.ADI") + "'",
         "splintra-split: " + dir.file("NOPE.ADI") + ": No such file or directory\n"},
        {"'" + dir.file("DIR.ADI") + "'",
         "splintra-split: " + dir.file("DIR.ADI") + ": Is a directory\n"},
        {"-n 1 '" + dir.file("LOG.adi") + "'",
         "splintra-split: " + dir.file("LOG_2.adi") + ": Is a directory\n"},
        // A file that is no ADIF is named as it was given.
        {"'" + dir.file("NOHEADER.ADI") + "'", "splintra-split: " + dir.file("NOHEADER.ADI") +
                                                   ": <EOH> not found - no valid ADIF file!\n"},
        {"''", "splintra-split: No source file set!\n"},
        {"'" + dir.file("FIFO.adi") + "'",
         "splintra-split: Cannot open file " + dir.file("FIFO.adi") + ": not a regular file\n"},
        {"-o '" + dir.file("nowhere") + "' '" + dir.file("LOG.adi") + "'",
         "splintra-split: " + dir.file("nowhere") + " is a symbolic link that points nowhere\n"},
        {"-C 5 '" + dir.file("LOG.adi") + "'",
         "splintra-split: The header alone is 8 bytes, more than the 5-byte limit\n"},
        // A pipe is no file, and /dev/stdin on a pipe no file in a folder.
        {"/dev/stdin < /dev/null",
         "splintra-split: Cannot open file /dev/stdin: not a regular file\n"},
    };
    for (const auto& f : failures) {
        const CommandResult r = runCommand(tool + f.args);
        EXPECT_EQ(r.exitCode, 1) << f.args;
        EXPECT_EQ(r.out, f.out);
    }

    for (const char* args :
         {"", "-n 12x a.adi", "-n '' a.adi", "-n 99999999999 a.adi", "--bogus a.adi", "a b",
          "-C 0 a.adi", "-C 2mib a.adi", "-C '' a.adi", "--by '' a.adi", "--by band,,mode a.adi",
          "-o '' a.adi", "--since 2024-13-01 a.adi", "--since 20240601x a.adi"}) {
        const CommandResult r = runCommand(tool + args);
        EXPECT_EQ(r.exitCode, 2) << args << ": " << r.out;
        EXPECT_EQ(r.out.rfind("splintra-split: ", 0), 0u) << r.out;
    }
    // An option it does not know is named, with where to look.
    for (const char* args : {"--bogus a.adi", "a.adi --split", "a.adi -x 3"}) {
        const CommandResult r = runCommand(tool + args);
        EXPECT_EQ(r.exitCode, 2) << args;
        const std::string option = std::string(args).find("--bogus") == 0 ? "--bogus"
                                   : std::string(args).find("--split") != std::string::npos
                                       ? "--split"
                                       : "-x";
        EXPECT_EQ(r.out,
                  "splintra-split: unknown option " + option + "; see splintra-split --help\n");
    }
    // A service divides the log its own way; POTA and WWFF make a file of a park's day.
    const struct {
        std::string args, out;
    } serviceUsage[] = {
        {"--for sota a.adi",
         "--for: not a service: sota: the services are pota, wwff, lotw, qrz, clublog, eqsl, web"},
        {"--for qrz --by band a.adi", "--for qrz divides the log its own way and takes no --by"},
        {"--for POTA -n 5 a.adi",
         "--for pota makes a file of each park's day and takes no -n or -C"},
        {"--for wwff -C 1M a.adi",
         "--for wwff makes a file of each park's day and takes no -n or -C"},
    };
    for (const auto& c : serviceUsage) {
        const CommandResult r = runCommand(tool + c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_EQ(r.out, "splintra-split: " + c.out + "\nRun with --help for more information.\n");
    }
    CommandResult r = runCommand(tool + "--by band,Band a.adi");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.out.find("the field band is named twice"), std::string::npos) << r.out;
    for (const char* option : {"-n 1", "-C 1K", "--by year", "-o x", "--dry-run", "-q"}) {
        const CommandResult r = runCommand(tool + option + " " + option + " a.adi");
        EXPECT_EQ(r.exitCode, 2) << option;
        EXPECT_NE(r.out.find("may be given only once"), std::string::npos) << r.out;
    }
    r = runCommand(tool + "--version");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "splintra-split 1.0.0\n");
    r = runCommand(tool + "--help");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* shown :
         {"[OPTIONS] SOURCE", "-n,--records N", "-C,--max-bytes SIZE", "--by KEY",
          "-o,--output-dir DIR", "--dry-run", "--check", "-q,--quiet", "$"})
        EXPECT_NE(r.out.find(shown), std::string::npos) << shown;
    EXPECT_EQ(r.out.find("TEXT"), std::string::npos);
}

// Started as a hostile shell might start it: with standard descriptors closed, under a file
// size limit. The outputs hold only the log's bytes, and a limit is an error like any other.
TEST(SplitToolTest, HostileSurroundings) {
    ScopedTempDir dir;
    const std::string tool = "cd '" + dir.path() + "' && '" + SPLINTRA_SPLIT + "' ";
    const std::string header = "h<eoh>\n";
    const std::string big = "<COMMENT:40>" + std::string(40, 'x') + "<eor>\n";
    test::writeFile(dir.file("LOG.adi"), header + big + big);

    // The warning of a record over the limit goes nowhere, not into LOG_1.adi.
    CommandResult r = runCommand("(" + tool + "-C 40 LOG.adi <&- 2>&- >&-)");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(test::readFile(dir.file("LOG_1.adi")), header + big);
    EXPECT_EQ(test::readFile(dir.file("LOG_2.adi")), header + big);

    // A log given as /dev/stdin is divided beside the file it is, never into /dev.
    test::writeFile(dir.file("IN.adi"), header + big + big);
    r = runCommand("cd / && '" + std::string(SPLINTRA_SPLIT) + "' -q -n 1 /dev/stdin < '" +
                   dir.file("IN.adi") + "'");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(test::readFile(dir.file("IN_2.adi")), header + big);

    std::string huge = header;
    while (huge.size() < 8192) huge += big;
    test::writeFile(dir.file("HUGE.adi"), huge);
    r = runCommand("(ulimit -f 4; " + tool + "-n 0 HUGE.adi)");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "splintra-split: HUGE_1.adi: File too large\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("HUGE_1.adi")));
}

// Each option as a user meets it: what is printed, what is written, the exit code.
TEST(SplitToolTest, OptionsEndToEnd) {
    ScopedTempDir dir;
    const std::string tool = "cd '" + dir.path() + "' && '" + SPLINTRA_SPLIT + "' ";
    const std::string header = "h<eoh>\n";
    const std::string big = "<COMMENT:40>" + std::string(40, 'x') + "<eor>\n";
    const std::string log = header + "<QSO_DATE:8>20230101<eor>\n<QSO_DATE:8>20240301<eor>\n" +
                            big + "<QSO_DATE:8>20230105<eor>\n";
    test::writeFile(dir.file("LOG.adi"), log);
    const struct {
        const char* name;
        std::string args, out;
        std::set<std::string> files;
    } cases[] = {
        {"DryRunPlansAndWritesNothing",
         "--dry-run -C 60 LOG.adi",
         "LOG_1.adi: 2 records, 59 bytes, QSO_DATE 20230101 to 20240301\n"
         "splintra-split: warning: LOG_2.adi holds one record of 58 bytes: with the header, "
         "more than the limit of 60 bytes\n"
         "LOG_2.adi: 1 records, 65 bytes\n"
         "LOG_3.adi: 1 records, 33 bytes, QSO_DATE 20230105 to 20230105\n"
         "ADIF file would be divided for 3 files\n",
         {"LOG.adi"}},
        {"ByteLimitWarnsOfARecordOverIt",
         "-C 60 LOG.adi",
         "splintra-split: warning: LOG_2.adi holds one record of 58 bytes: with the header, "
         "more than the limit of 60 bytes\n"
         "ADIF file is divided for 3 files\n",
         {"LOG.adi", "LOG_1.adi", "LOG_2.adi", "LOG_3.adi"}},
        {"QuietPrintsNothing",
         "-q -C 60 LOG.adi",
         "",
         {"LOG.adi", "LOG_1.adi", "LOG_2.adi", "LOG_3.adi"}},
        {"AFieldNoQsoHasIsMostLikelyMisspelt",
         "--by gridsqare LOG.adi",
         "splintra-split: warning: no QSO has the field GRIDSQARE: every QSO went into the group "
         "_none\nADIF file is divided for 1 files\n  _none: 1 files, 4 QSOs\n",
         {"LOG.adi", "LOG__none_1.adi"}},
        {"AndOneOfTwoFields",
         "--by year,gridsqare -n 0 LOG.adi",
         "splintra-split: warning: no QSO has the field GRIDSQARE: its place in every group's "
         "name is _none\nADIF file is divided for 3 files\n  2023-_none: 1 files, 2 QSOs\n"
         "  2024-_none: 1 files, 1 QSO\n  _none: 1 files, 1 QSO\n",
         {"LOG.adi", "LOG_2023-_none_1.adi", "LOG_2024-_none_1.adi", "LOG__none_1.adi"}},
        {"ByYearIntoAFolder",
         "--by year -o out/logs LOG.adi",
         "ADIF file is divided for 3 files\n  2023: 1 files, 2 QSOs\n"
         "  2024: 1 files, 1 QSO\n  _none: 1 files, 1 QSO\n",
         {"LOG.adi", "out"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& name : test::listFolder(dir.path()))
            if (name != "LOG.adi") std::filesystem::remove_all(dir.file(name));
        const CommandResult r = runCommand(tool + c.args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(test::listFolder(dir.path()), c.files);
    }
    EXPECT_EQ(test::listFolder(dir.file("out/logs")),
              (std::set<std::string>{"LOG_2023_1.adi", "LOG_2024_1.adi", "LOG__none_1.adi"}));
    EXPECT_EQ(test::readFile(dir.file("out/logs/LOG_2023_1.adi")),
              header + "<QSO_DATE:8>20230101<eor>\n<QSO_DATE:8>20230105<eor>\n");
    EXPECT_EQ(test::readFile(dir.file("LOG.adi")), log);

    // Files left by an earlier run with a smaller N are named in a warning, never removed.
    EXPECT_EQ(runCommand(tool + "-n 1 LOG.adi").exitCode, 0);
    CommandResult r = runCommand(tool + "-n 3 LOG.adi");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
              "splintra-split: warning: 2 older files from an earlier run remain:\n  LOG_3.adi\n"
              "  LOG_4.adi\nADIF file is divided for 2 files\n");
    r = runCommand(tool + "-q -n 3 LOG.adi");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(std::filesystem::exists(dir.file("LOG_4.adi")));

    // So are a grouped series' older files, each by its whole name, in a dry run too.
    EXPECT_EQ(runCommand(tool + "--by year -n 1 LOG.adi").exitCode, 0);
    for (const char* dryRun : {"--dry-run ", ""}) {
        r = runCommand(tool + "-q " + dryRun + "--by year -n 5 LOG.adi");
        EXPECT_EQ(r.exitCode, 0);
        r = runCommand(tool + dryRun + "--by year -n 5 LOG.adi");
        EXPECT_NE(r.out.find("splintra-split: warning: 5 older files from an earlier run remain:\n"
                             "  LOG_1.adi\n  LOG_2.adi\n  LOG_3.adi\n  LOG_4.adi\n"
                             "  LOG_2023_2.adi\n"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("LOG_2024_2"), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(dir.file("LOG_2023_2.adi")));
    }
}

// --repair: the mended files, the records set aside and their lines, the summary, in a dry run
// too; --check says what it would mend; an older rejected file is named.
TEST(SplitToolTest, RepairMendsAndSetsAside) {
    ScopedTempDir dir;
    const std::string tool = "cd '" + dir.path() + "' && '" + SPLINTRA_SPLIT + "' ";
    const std::string header = "h<eoh>\n";
    const std::string good = "<CALL:4>K1AB<eor>\n";
    test::writeFile(dir.file("LOG.adi"),
                    header + "<NAME:6>J\xC3\xBCrgen<eor>\n<CALL:x>K1AB<eor>\n" + good);
    const std::string found =
        "LOG.adi:3:1: error: record 2: CALL: the length in <CALL:x> is not a number";
    const std::string told = found + " (set aside)\n";
    // A division without --repair tells what log services would cut or refuse, unless quiet.
    CommandResult plain = runCommand(tool + "--dry-run LOG.adi");
    EXPECT_NE(plain.out.find("splintra-split: warning: 1 length counts characters and 1 QSO is "
                             "broken: --repair mends the lengths and sets the broken QSOs aside; "
                             "--check lists them\n"),
              std::string::npos)
        << plain.out;
    plain = runCommand(tool + "-q --dry-run LOG.adi");
    EXPECT_EQ(plain.out, "");
    CommandResult r = runCommand(tool + "--repair LOG.adi");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, told +
                         "ADIF file is divided for 1 files\n"
                         "Mended 1 length in 1 QSO; 1 QSO set aside in LOG_rejected.adi\n");
    EXPECT_EQ(test::readFile(dir.file("LOG_1.adi")),
              header + "<NAME:7>J\xC3\xBCrgen<eor>\n" + good);
    EXPECT_EQ(test::readFile(dir.file("LOG_rejected.adi")), header + "<CALL:x>K1AB<eor>\n");

    r = runCommand(tool + "--dry-run --repair -n 1 LOG.adi");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
              found + " (would be set aside)\n" +
                  "LOG_1.adi: 1 records, 28 bytes\n"
                  "LOG_2.adi: 1 records, 25 bytes\n"
                  "LOG_rejected.adi: 1 records, 25 bytes\n"
                  "ADIF file would be divided for 2 files\n"
                  "Would mend 1 length in 1 QSO; would set aside 1 QSO in LOG_rejected.adi\n");

    // The log as given names it; when no record is kept, nothing is written and nothing said
    // to be set aside.
    std::filesystem::create_directory(dir.file("sub"));
    test::writeFile(dir.file("sub/ALL.adi"), header + "<CALL:x>K1AB<eor>\n");
    r = runCommand(tool + "--repair sub/ALL.adi");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out,
              "sub/ALL.adi:2:1: error: record 1: CALL: the length in <CALL:x> is not a number\n"
              "splintra-split: No QSO records after <EOH> - nothing to divide!\n");
    EXPECT_EQ(test::listFolder(dir.file("sub")), std::set<std::string>{"ALL.adi"});

    r = runCommand(tool + "--check LOG.adi");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("1 length can be mended with --repair, which would set 1 QSO aside\n"),
              std::string::npos)
        << r.out;
    r = runCommand(tool + "--check --repair LOG.adi");
    EXPECT_EQ(r.exitCode, 2);

    // A log with nothing to set aside: the rejected file of the run before is an older file.
    test::writeFile(dir.file("LOG.adi"), header + good);
    r = runCommand(tool + "--repair LOG.adi");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
              "splintra-split: warning: 1 older file from an earlier run remains:\n"
              "  LOG_rejected.adi\nADIF file is divided for 1 files\n"
              "No length to mend; no QSO set aside\n");
}

// Group names too long for a file name are cut short, with a hash that keeps the groups apart;
// the dry run names the same files.
// --check: the findings in the compilers' form, the counts last; the exit status says whether
// the log has errors.
TEST(SplitToolTest, CheckReportsWhereALogBreaks) {
    ScopedTempDir dir;
    const std::string tool = std::string("'") + SPLINTRA_SPLIT + "' --check ";
    const std::string record = "<QSO_DATE:8>20240105<TIME_ON:4>1200<BAND:3>20m<MODE:3>FT8<eor>\n";
    test::writeFile(dir.file("GOOD.adi"), "h<eoh>\n<CALL:4>K1AB" + record);
    test::writeFile(dir.file("BAD.adi"), "h<eoh>\n<CALL:6>K1AB" + record + "<CALL:3>W1AW" + record);
    const std::string bad = dir.file("BAD.adi");
    const struct {
        std::string args, out;
        int exitCode;
    } cases[] = {
        {"'" + dir.file("GOOD.adi") + "'", "1 record checked: 0 errors, 0 warnings\n", 0},
        {"'" + bad + "'",
         bad + ":2:1: error: record 1: CALL: the length 6 ends inside the next tag <QSO_DATE:8>\n" +
             bad + ":3:1: warning: record 2: CALL: the value is 1 byte longer than its length 3\n" +
             "2 records checked: 1 error, 1 warning\n--repair would set 1 QSO aside\n",
         1},
        {"-q '" + bad + "'",
         "2 records checked: 1 error, 1 warning\n--repair would set 1 QSO aside\n", 1},
        {"'" + dir.file("NOPE.adi") + "'",
         "splintra-split: " + dir.file("NOPE.adi") + ": No such file or directory\n", 1},
        {"", "splintra-split: SOURCE is required\nRun with --help for more information.\n", 2},
        // The division's options are refused, not ignored.
        {"-n 5 --dry-run '" + bad + "'",
         "splintra-split: --check divides nothing and takes no --records, --dry-run\n"
         "Run with --help for more information.\n",
         2},
    };
    for (const auto& c : cases) {
        const CommandResult r = runCommand(tool + c.args);
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
    }
    // A report that cannot be written whole is a failure, the check's as the dry run's.
    for (const std::string& args :
         {"--check '" + bad + "'", "--check '" + dir.file("GOOD.adi") + "'",
          "--dry-run '" + bad + "'"}) {
        const CommandResult r =
            runCommand("{ '" + std::string(SPLINTRA_SPLIT) + "' " + args + " >/dev/full; }");
        const std::string failed = "splintra-split: write error: No space left on device\n";
        ASSERT_GE(r.out.size(), failed.size()) << args;
        EXPECT_EQ(r.out.substr(r.out.size() - failed.size()), failed) << args;
        EXPECT_EQ(r.exitCode, 1) << args;
    }
    EXPECT_EQ(test::listFolder(dir.path()), (std::set<std::string>{"BAD.adi", "GOOD.adi"}));
}

TEST(SplitToolTest, LongGroupNames) {
    ScopedTempDir dir;
    const std::string tool = "cd '" + dir.path() + "' && '" + SPLINTRA_SPLIT + "' ";
    const std::string value(64, 'v');
    std::string log = "h<eoh>\n";
    for (const char* last : {"a", "b"}) {
        for (const char* field : {"CALL", "QTH", "NAME"})
            log += std::string("<") + field + ":64>" + value;
        log += "<COMMENT:64>" + value.substr(1) + last + "<eor>\n";
    }
    test::writeFile(dir.file("LOG.adi"), log);
    const CommandResult plan = runCommand(tool + "--dry-run --by call,qth,name,comment LOG.adi");
    EXPECT_EQ(plan.exitCode, 0) << plan.out;
    const CommandResult real = runCommand(tool + "-q --by call,qth,name,comment LOG.adi");
    EXPECT_EQ(real.exitCode, 0) << real.out;
    const std::set<std::string> names = test::listFolder(dir.path());
    ASSERT_EQ(names.size(), 3u);
    for (const std::string& name : names) {
        EXPECT_LE(name.size(), 255u);
        if (name != "LOG.adi") {
            EXPECT_NE(plan.out.find(name + ": 1 records"), std::string::npos) << name;
        }
    }
}

// A run holds its output folder from its start to its end: a second run into it, started
// meanwhile, stops at once and writes nothing, even for another log whose series meets this
// one's; a dry run goes on; a killed run's lock holds nothing up.
TEST(SplitToolTest, AFolderIsOneRuns) {
    ScopedTempDir dir;
    const int records = 1000000;  // long enough to be caught holding its lock
    test::writeFile(dir.file("L.adi"), "h <eoh>\n" + test::callRecords(records));
    test::writeFile(dir.file("L_2.adi"), "h <eoh>\n" + test::callRecords(3));
    const std::string lock = dir.file("out");
    const std::vector<std::string> first{"-q", "-n", "1000", "-o", "out", "L.adi"};

    const pid_t run = startTool(dir.path(), first, dir.file("first.txt"));
    ASSERT_TRUE(waitForLock(run, lock)) << "the run ended before it was seen to hold its lock";
    ::kill(run, SIGSTOP);
    const std::string tool = "cd '" + dir.path() + "' && '" + SPLINTRA_SPLIT + "' ";
    for (const char* log : {"L.adi", "L_2.adi"}) {
        CommandResult second = runCommand(tool + "-n 1 -o out " + log);
        EXPECT_EQ(second.exitCode, 1);
        EXPECT_EQ(second.out, "splintra-split: Another run is dividing into out\n");
    }
    EXPECT_EQ(runCommand(tool + "-q --dry-run -n 100000 -o out L.adi").exitCode, 0);
    ::kill(run, SIGCONT);
    EXPECT_EQ(exitCodeOf(run), 0) << test::readFile(dir.file("first.txt"));
    std::set<std::string> series;
    for (int k = 1; k <= records / 1000; ++k) series.insert("L_" + std::to_string(k) + ".adi");
    EXPECT_EQ(test::listFolder(dir.file("out")), series);

    const pid_t killed = startTool(dir.path(), first, dir.file("killed.txt"));
    ASSERT_TRUE(waitForLock(killed, lock));
    ::kill(killed, SIGKILL);
    EXPECT_EQ(exitCodeOf(killed), -SIGKILL);
    const CommandResult next = runCommand(tool + "-n 100000 -o out L.adi");
    EXPECT_EQ(next.exitCode, 0) << next.out;
    EXPECT_EQ(test::listFolder(dir.file("out")).count("L_4.adi"), 1u);
}

}  // namespace
}  // namespace splintra

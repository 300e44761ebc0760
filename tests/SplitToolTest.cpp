// splintra-split end to end: the real program, its output and its exit codes.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

#include "Division.h"
#include "TestSupport.h"

namespace splintra {
namespace {

using test::ScopedTempDir;

std::vector<std::filesystem::path> samples() {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(SPLINTRA_SAMPLES_DIR, ec)) {
        if (entry.path().extension() == ".adi") found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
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
    const struct {
        std::string args, out;
    } failures[] = {
        {"'" + dir.file("NOPE.ADI") + "'",
         "splintra-split: " + dir.file("NOPE.ADI") + ": No such file or directory\n"},
        {"'" + dir.file("DIR.ADI") + "'",
         "splintra-split: " + dir.file("DIR.ADI") + ": Is a directory\n"},
        {"-n 1 '" + dir.file("LOG.adi") + "'",
         "splintra-split: " + dir.file("LOG_2.adi") + ": Is a directory\n"},
        {"'" + dir.file("NOHEADER.ADI") + "'",
         "splintra-split: <EOH> not found - no valid ADIF file!\n"},
        {"''", "splintra-split: No source file set!\n"},
    };
    for (const auto& f : failures) {
        const CommandResult r = runCommand(tool + f.args);
        EXPECT_EQ(r.exitCode, 1) << f.args;
        EXPECT_EQ(r.out, f.out);
    }

    for (const char* args :
         {"", "-n 12x a.adi", "-n '' a.adi", "-n 99999999999 a.adi", "--bogus a.adi", "a b"}) {
        const CommandResult r = runCommand(tool + args);
        EXPECT_EQ(r.exitCode, 2) << args << ": " << r.out;
    }
    CommandResult r = runCommand(tool + "--version");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "1.0.0.0\n");
    EXPECT_EQ(runCommand(tool + "--help").exitCode, 0);
}

}  // namespace
}  // namespace splintra

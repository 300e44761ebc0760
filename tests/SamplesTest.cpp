// End-to-end checks on real logs written by many loggers, read from the shared samples folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "Division.h"
#include "LogModel.h"
#include "TestSupport.h"

namespace splintra {
namespace {

using test::readFile;
using test::ScopedTempDir;
namespace model = splintra::model;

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

class SamplesTest : public testing::TestWithParam<std::int64_t> {
  protected:
    void SetUp() override {
        if (samples().empty()) GTEST_SKIP() << "no samples in " << SPLINTRA_SAMPLES_DIR;
    }
};

// Outputs less their headers give back the source after its header, byte for byte, and every
// file but the last ends after its N-th record.
TEST_P(SamplesTest, OutputsPutTogetherGiveBackTheSource) {
    const std::int64_t n = GetParam();
    for (const auto& sample : samples()) {
        SCOPED_TRACE(sample.filename().string());
        ScopedTempDir dir;
        const std::string source = dir.file(sample.filename().string());
        std::filesystem::copy_file(sample, source);
        const std::string content = readFile(source);
        test::RecordingHost host;
        DivisionRun run;
        const std::int64_t files = run.run(source, n, host);

        const model::Log expected = model::split(content);
        if (expected.header.empty()) {
            EXPECT_EQ(files, 0);
            EXPECT_EQ(host.errors, std::vector<std::string>{kNoHeaderEndText});
            continue;
        }
        const std::vector<std::string> parts = model::parts(expected.body, n);
        ASSERT_EQ(files, static_cast<std::int64_t>(parts.size()));
        EXPECT_EQ(host.information, std::vector<std::string>{std::string(kSummaryCaption) + ": " +
                                                             summaryText(files)});
        std::string joined;
        const std::string stem = source.substr(0, source.size() - 4);
        for (std::int64_t i = 1; i <= files; ++i) {
            const std::string part = readFile(stem + "_" + std::to_string(i) + ".adi");
            ASSERT_TRUE(part.compare(0, expected.header.size(), expected.header) == 0)
                << "file " << i;
            const std::string records = part.substr(expected.header.size());
            EXPECT_TRUE(records == parts[static_cast<std::size_t>(i - 1)]) << "file " << i;
            if (i < files) {
                std::int64_t recordEnds = 0;
                for (const auto& line : model::lines(records)) recordEnds += model::holdsEor(line);
                EXPECT_TRUE(model::holdsEor(model::lines(records).back())) << "file " << i;
                if (n > 0) {
                    EXPECT_EQ(recordEnds, n) << "file " << i;
                }
            }
            joined += records;
        }
        EXPECT_TRUE(joined == expected.body) << "outputs differ from the source";
        EXPECT_EQ(test::listFolder(dir.path()).size(), static_cast<std::size_t>(files + 1));
        EXPECT_EQ(readFile(source), content);
    }
}

INSTANTIATE_TEST_SUITE_P(RecordsPerFile, SamplesTest, testing::Values(1, 7, 1000, 0));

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
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, std::string(kNoHeaderEndText) + "\n");
}

TEST(SplitToolTest, FailuresAndUsage) {
    ScopedTempDir dir;
    const std::string tool = std::string("'") + SPLINTRA_SPLIT + "' ";
    CommandResult r = runCommand(tool + "'" + dir.file("missing.adi") + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "Cannot open file " + dir.file("missing.adi") + ".\n");

    r = runCommand(tool + "'   '");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "Cannot open file    \n");

    r = runCommand(tool + "''");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, std::string(kNoSourceText) + "\n");

    for (const char* args :
         {"", "-n 12x a.adi", "-n '' a.adi", "-n 99999999999 a.adi", "--bogus a.adi", "a b"}) {
        r = runCommand(tool + args);
        EXPECT_EQ(r.exitCode, 2) << args << ": " << r.out;
    }
    r = runCommand(tool + "--version");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "1.0.0.0\n");
    EXPECT_EQ(runCommand(tool + "--help").exitCode, 0);
}

}  // namespace
}  // namespace splintra

// End-to-end checks on real logs written by many loggers, read from the shared samples folder.

#include <gtest/gtest.h>

#include <algorithm>

#include "Division.h"
#include "LogModel.h"
#include "TestSupport.h"

namespace splintra {
namespace {

using test::readFile;
using test::ScopedTempDir;
namespace model = splintra::model;

std::vector<std::filesystem::path> samples() {
    return test::samples(SPLINTRA_SAMPLES_DIR);
}

class SamplesTest : public testing::TestWithParam<std::int64_t> {
  protected:
    void SetUp() override {
        if (samples().empty()) GTEST_SKIP() << "no samples in " << SPLINTRA_SAMPLES_DIR;
    }
};

// Every file is what the model of a correct division predicts, byte for byte, so the files less
// their headers put together give back the data after the header.
TEST_P(SamplesTest, EveryFileIsWhatTheModelPredicts) {
    const std::int64_t n = GetParam();
    for (const auto& sample : samples()) {
        SCOPED_TRACE(sample.filename().string());
        ScopedTempDir dir;
        const std::string source = dir.file(sample.filename().string());
        std::filesystem::copy_file(sample, source);
        const std::string content = readFile(source);
        test::RecordingHost host;
        DivisionRun run;
        const RunResult result = run.run(source, n, host);
        const std::int64_t files = result.files;
        ASSERT_GT(files, 0) << "every sample holds records";
        const std::string stem = source.substr(0, source.size() - 4);
        const auto name = [&](std::int64_t i) { return stem + "_" + std::to_string(i) + ".adi"; };
        EXPECT_EQ(model::compareOutputs(content, n, files, name), "");
        std::string joined;
        for (std::int64_t i = 1; i <= files; ++i)
            joined += readFile(name(i)).substr(result.header.size());
        EXPECT_TRUE(joined == content.substr(content.size() - joined.size()));
        if (result.header.empty()) {
            EXPECT_TRUE(joined == content);
        }
        EXPECT_EQ(test::listFolder(dir.path()).size(), static_cast<std::size_t>(files + 1));
        EXPECT_EQ(readFile(source), content);
    }
}

INSTANTIATE_TEST_SUITE_P(RecordsPerFile, SamplesTest, testing::Values(1, 7, 1000, 0));

}  // namespace
}  // namespace splintra

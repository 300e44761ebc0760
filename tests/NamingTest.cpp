#include <gtest/gtest.h>

#include "Naming.h"

namespace splintra {
namespace {

TEST(NamingTest, OutputNamesFromSourcePaths) {
    struct Case {
        const char* source;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"/logs/CONTEST.ADI", "/logs/CONTEST_1.adi", "/logs/CONTEST_2.adi"},
        {"/logs/contest.adi", "/logs/contest_1.adi", "/logs/contest_2.adi"},
        {"LOG.TXT", "LOG_1.txt", "LOG_2.txt"},
        {"/logs/LOG.ADIF", "/logs/LOG_1.adif", "/logs/LOG_2.adif"},
        {"/logs/x.tar.adi", "/logs/x.tar_1.adi", "/logs/x.tar_2.adi"},  // the last dot only
        {"/logs/noext", "/logs/noext_1", "/logs/noext_2"},
        {"/log.d/x", "/log.d/x_1", "/log.d/x_2"},  // a dot in a folder is no extension
        {"/log.d/x.ab", "/log.d/x_1.ab", "/log.d/x_2.ab"},
        {"/lo.g/", "/lo.g/_1", "/lo.g/_2"},
        {"a.b", "a_1.b", "a_2.b"},
        {"LOG.", "LOG_1.", "LOG_2."},
        {".abc", "_1.abc", "_2.abc"},
        {"x.A1Z", "x_1.a1z", "x_2.a1z"},
        {"  ", "  _1", "  _2"},
    };
    for (const Case& c : cases) {
        const OutputStem stem = splitSourcePath(c.source);
        EXPECT_EQ(outputName(stem, 1), c.first) << c.source;
        EXPECT_EQ(outputName(stem, 2), c.second) << c.source;
    }
    EXPECT_EQ(outputName(splitSourcePath("L.adi"), 4294967296LL), "L_4294967296.adi");
}

TEST(NamingTest, IntegersAsTheRecordsBoxReadsThem) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    const Case cases[] = {
        {"1000", 1000},
        {"  42", 42},
        {"\t7", 7},
        {"+5", 5},
        {"-5", -5},
        {"0", 0},
        {"007", 7},
        {"$1F", 31},
        {"x10", 16},
        {"X10", 16},
        {"0x10", 16},
        {"0Xff", 255},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$7FFFFFFF", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$80000000", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"12 ", std::nullopt},
        {"1a", std::nullopt},
        {"abc", std::nullopt},
        {"+", std::nullopt},
        {"-$5", std::nullopt},
        {"+0x5", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"1.5", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseInteger(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace splintra

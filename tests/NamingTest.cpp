/*
 * Checks how output files are named from a source path, a part number and, for grouped runs, a
 * group name, and how typed integers and byte sizes are read. Each test walks a table of inputs
 * and expected results, and streams the input into the failure message so that the failing row can
 * be told. A path is split once into a stem, from which the names are then built or against which
 * they are recognised. Group names take a parsed key plus the field values that it asks for.
 */
#include <gtest/gtest.h>

#include "Grouping.h"
#include "Naming.h"
#include "Numbers.h"

namespace splintra {
namespace {

TEST(NamingTest, OutputNamesFromSourcePaths) {
    struct Case {
        const char* source;
        const char* first;
        const char* second;
    };
    // The extension starts at the last dot after the last slash and comes out in lower case, while
    // the rest keeps its case. A lone final dot is kept ("LOG." gives "LOG_1."), and the part
    // before the number may be empty, as in ".abc" and "/lo.g/".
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
    // 4294967296 is 2^32, so a part number cut to 32 bits would come out as 0 here.
    EXPECT_EQ(outputName(splitSourcePath("L.adi"), 4294967296LL), "L_4294967296.adi");
}

TEST(NamingTest, IntegersAsTheRecordsBoxReadsThem) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // Leading blanks and tabs are skipped, but anything after the digits fails the whole text. A
    // sign goes with decimal digits only. Hexadecimal must fit the signed range too: $7FFFFFFF is
    // read, $80000000 is refused and does not wrap to a negative number. The lowest value is
    // written as -2147483647 - 1 because the literal 2147483648 does not fit a 32-bit int.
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

TEST(NamingTest, SizesWithSuffixes) {
    // A bare K, M or G counts in powers of 1024, and a following B makes it powers of 1000: 2K is
    // 2048, 2KB is 2000. The largest size taken is 2^62, checked after scaling: 4294967296G is
    // 2^32 times 2^30, exactly the limit, and one more G is refused. Zero is refused with or
    // without a unit.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"2000", 2000},
        {"2K", 2048},
        {"2M", 2097152},
        {"1G", 1073741824},
        {"2KB", 2000},
        {"2MB", 2000000},
        {"3GB", 3000000000LL},
        {"4611686018427387904", std::int64_t{1} << 62},
        {"4611686018427387905", std::nullopt},
        {"4294967296G", std::int64_t{1} << 62},
        {"4294967297G", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"0", std::nullopt},
        {"0M", std::nullopt},
        {"", std::nullopt},
        {"M", std::nullopt},
        // Units in any letter case: "2mb" is 2MB, "2m" is 2M.
        {"2m", 2 * (std::int64_t{1} << 20)},
        {"2mb", 2000000},
        {"3Gb", 3000000000LL},
        {"2kib", std::nullopt},
        {"2KiB", std::nullopt},
        {"2 M", std::nullopt},
        {"-2M", std::nullopt},
        {"1.5M", std::nullopt},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(parseByteSize(text), value) << '"' << text << '"';
}

// Which names a run may write, so that a source with such a name is never overwritten.
TEST(NamingTest, OutputNamesARunMayWrite) {
    const OutputStem stem = splitSourcePath("/logs/LOG.ADI");
    EXPECT_EQ(outputName(stem, "2023-05", 2), "/logs/LOG_2023-05_2.adi");
    // `plain` is the answer without the third argument, `grouped` the answer with it set to true.
    // The number must be at least 1 and have no leading zero. A group must not be empty, so
    // "LOG__1.adi" fails, while "LOG__none_1.adi" holds the group "_none". The extension must
    // match in its lower-case form.
    const struct {
        const char* name;
        bool plain, grouped;
    } cases[] = {
        {"LOG_1.adi", true, false},          {"LOG_12.adi", true, false},
        {"LOG_01.adi", false, false},        {"LOG_0.adi", false, false},
        {"LOG_.adi", false, false},          {"LOG_1.ADI", false, false},
        {"LOG_2023_1.adi", false, true},     {"LOG_K1ABC-FN42PR_3.adi", false, true},
        {"LOG__none_1.adi", false, true},    {"LOG_20M.X_1.adi", false, true},
        {"LOG_K1-_none_1.adi", false, true}, {"LOG_K1ABC~0a1b2c3d_1.adi", false, true},
        {"LOG__1.adi", false, false},        {"LOG_A B_1.adi", false, false},
        {"LOG_2023_01.adi", false, false},   {"LOG_2023_.adi", false, false},
        {"LOGX_1.adi", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isOutputName(stem, c.name), c.plain) << c.name;
        EXPECT_EQ(isOutputName(stem, c.name, true), c.grouped) << c.name;
    }
}

TEST(NamingTest, GroupNamesFromValues) {
    // `values` holds one entry for each distinct field the key reads, in the order of fields(),
    // not one for each name in the key: "month,year" takes a single date. Letters become upper
    // case and each byte that may not stand in a name becomes a dash, so the two bytes \xc3\xa4
    // give two dashes. Different values can therefore share a name, as "k1abc/p" and "K1ABC-P" do.
    // When all values are missing, "_none" appears once.
    const struct {
        const char* key;
        std::vector<std::string_view> values;
        const char* name;
    } cases[] = {
        {"year", {"20230512"}, "2023"},
        {"month", {"20230512"}, "2023-05"},
        {"MONTH", {"2023"}, "2023"},
        {"year", {""}, "_none"},
        {"call", {"none"}, "NONE"},  // no value gives the name of a missing one
        {"band", {"20m"}, "20M"},
        {"Band", {"2190M"}, "2190M"},
        {"station_callsign", {"k1abc/p"}, "K1ABC-P"},
        {"station_callsign", {"K1ABC-P"}, "K1ABC-P"},
        {"station_callsign,my_gridsquare", {"K1ABC", "FN42pr"}, "K1ABC-FN42PR"},
        {"station_callsign,my_gridsquare", {"K1ABC", ""}, "K1ABC-_none"},
        {"station_callsign,my_gridsquare", {"", "FN42"}, "_none-FN42"},
        {"station_callsign,my_gridsquare", {"", ""}, "_none"},
        {"comment", {"a b\xc3\xa4/..\\"}, "A-B---..-"},
        // year and month combine with fields, and with each other: QSO_DATE is read once
        {"year,band", {"20240105", "20m"}, "2024-20M"},
        {" year , band ", {"20240105", "20m"}, "2024-20M"},  // blanks around names go
        {"band,Month", {"20m", "20240105"}, "20M-2024-01"},
        {"month,year", {"20240105"}, "2024-01-2024"},
        {"year,band", {"", "20m"}, "_none-20M"},
    };
    // Shared by all rows, so name() has to replace what the previous row left in it.
    std::string name;
    for (const auto& c : cases) {
        const auto key = GroupKey::parse(c.key);
        // Stops the test on a failed parse, since the next line dereferences the key.
        ASSERT_TRUE(key) << c.key;
        key->name(c.values, name);
        EXPECT_EQ(name, c.name) << c.key;
    }
    // The parentheses around the vector keep the preprocessor from taking the comma inside the
    // braces as a macro argument separator.
    EXPECT_EQ(GroupKey::parse("Station_Callsign,BAND")->fields(),
              (std::vector<std::string>{"station_callsign", "band"}));
    EXPECT_EQ(GroupKey::parse("year")->fields(), std::vector<std::string>{"qso_date"});
    // The date field stands where year or month first needs it, and the later month adds no second
    // entry.
    EXPECT_EQ(GroupKey::parse("year,band,month")->fields(),
              (std::vector<std::string>{"qso_date", "band"}));
    // Builds f0 to f255, which is 256 names and one over the limit.
    std::string many = "f0";
    for (int i = 1; i < 256; ++i) many += ",f" + std::to_string(i);
    // Repeats are found by name regardless of case, not by the field read: "year,Year" is refused
    // although "year,month" may read one field twice.
    const std::pair<std::string, std::string> bad[] = {
        {"", "an empty name in the list"},
        {",", "an empty name in the list"},
        {"band,", "an empty name in the list"},
        {"a,,b", "an empty name in the list"},
        {"my call", "no field is named my call"},
        {"<eor>", "no field is named <eor>"},
        {"band,BAND", "the field band is named twice"},
        {"year,Year", "the field year is named twice"},
        {many, "more than 255 names"},
    };
    for (const auto& [key, problem] : bad) {
        EXPECT_FALSE(GroupKey::parse(key)) << key;
        EXPECT_EQ(GroupKey::problem(key), problem) << key;
    }
    EXPECT_TRUE(GroupKey::parse(many.substr(0, many.rfind(','))));  // 255 names
}

}  // namespace
}  // namespace splintra

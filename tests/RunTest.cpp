// Where files end, on every layout of records that real logs use: a table of sources and the
// files each must give.

#include <gtest/gtest.h>

#include <limits>

#include "Division.h"
#include "LogModel.h"
#include "TestSupport.h"

namespace splintra {
namespace {

using test::readFile;
using test::RecordingHost;
using test::ScopedTempDir;
using test::writeFile;

// The first number lets a case spell out what a later file should hold: records(4) divided by 2 is
// expected as records(2) and then records(2, "\r\n", 3), the series taken up again at its third
// record.
std::string records(int count, const std::string& lineEnd = "\r\n", int first = 1) {
    return test::callRecords(count, lineEnd, first);
}

// One row of the table. The expected file i + 1 is header + parts[i], so the size of parts is also
// the number of files expected. The rows are filled by position, so the order of the fields
// matters.
struct RunCase {
    const char* name;
    std::string source;
    // Records per file; zero or less puts them all into one file.
    std::int64_t n;
    std::string header;              // at the top of every file
    std::vector<std::string> parts;  // the rest of each file
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RunCase. Without it a failure would show the case as raw bytes.
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class RunTableTest : public testing::TestWithParam<RunCase> {};

// Each case is divided with blocks of 8, 13 and 64 KiB bytes, so that markers, blanks and line
// ends fall across blocks.
TEST_P(RunTableTest, FilesEndAfterTheirNthRecord) {
    const RunCase& c = GetParam();
    for (std::size_t blockSize : {std::size_t{8}, std::size_t{13}, std::size_t{64} << 10}) {
        SCOPED_TRACE(testing::Message() << "blocks of " << blockSize);
        // A new folder for each block size, so that the listing below can't be satisfied by files
        // from the pass before.
        ScopedTempDir dir;
        const std::string source = dir.file("LOG.adi");
        writeFile(source, c.source);
        DivisionRun run(blockSize);
        RecordingHost host;
        // A wrong count ends the test here, since the loop below would go on to compare files that
        // were never written or overlook extra ones.
        ASSERT_EQ(run.run(source, c.n, host).files, static_cast<std::int64_t>(c.parts.size()));
        // The source counts too: the folder must end with it and the numbered files alone, so a
        // leftover temporary or a surplus file fails the case.
        std::set<std::string> expected{"LOG.adi"};
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            const std::string name = "LOG_" + std::to_string(i + 1) + ".adi";
            EXPECT_EQ(readFile(dir.file(name)), c.header + c.parts[i]) << name;
            expected.insert(name);
        }
        EXPECT_EQ(test::listFolder(dir.path()), expected);
        // A second opinion: the model is given the source and n but not the parts of the table, so
        // a slip in a row shows up as a disagreement between the two.
        EXPECT_EQ(model::compareOutputs(c.source, c.n, host.files,
                                        [&](std::int64_t i) {
                                            return dir.file("LOG_" + std::to_string(i) + ".adi");
                                        }),
                  "");
    }
}

// Ten records of 18 characters each on one line, so three of them take 54, the step of the substr
// calls in the first case. The tenth is K000, as i % 10 keeps every call four characters long.
const std::string kTen = [] {
    std::string s;
    for (int i = 1; i <= 10; ++i) s += "<CALL:4>K00" + std::to_string(i % 10) + " <EOR>";
    return s;
}();

// Blanks after a cut stay with the ended file only if a line end follows: " \t\n" joins A's file,
// but the two spaces before C open C's. A lone \r is no line end, so it goes to the next file. A
// header that shares its line with a record gets that line's own end, or \r\n where the line has
// none before the data stops. Byte 0x1A ends the data unless a complete record comes after it. The
// NUL is added as std::string(1, '\0') because a literal would be cut short there.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RunTableTest,
    testing::Values(
        RunCase{"SeveralRecordsOnOneLine",
                "h <EOH>\r\n" + kTen + "\r\n",
                3,
                "h <EOH>\r\n",
                {kTen.substr(0, 54), kTen.substr(54, 54), kTen.substr(108, 54),
                 kTen.substr(162) + "\r\n"}},
        RunCase{"TwoRecordsPerLine",
                "h<eoh>\n<CALL:1>A <EOR><CALL:1>B <EOR>\n<CALL:1>C <EOR><CALL:1>D <EOR>\n",
                3,
                "h<eoh>\n",
                {"<CALL:1>A <EOR><CALL:1>B <EOR>\n<CALL:1>C <EOR>", "<CALL:1>D <EOR>\n"}},
        RunCase{"WrappedRecordsAreNeverCut",
                "h<eoh>\r\n<CALL:4>K001 <BAND:3>20m <EOR><CALL:4>K002\r\n<BAND:3>40m <EOR>\r\n",
                1,
                "h<eoh>\r\n",
                {"<CALL:4>K001 <BAND:3>20m <EOR>", "<CALL:4>K002\r\n<BAND:3>40m <EOR>\r\n"}},
        RunCase{"MarkersInFieldData",
                "<PROGRAMID:5><eoh> <eoh>\r\n<COMMENT:5><eor> <eor>\r\n<C:1>x<eor>\r\n",
                1,
                "<PROGRAMID:5><eoh> <eoh>\r\n",
                {"<COMMENT:5><eor> <eor>\r\n", "<C:1>x<eor>\r\n"}},
        RunCase{"NoHeader",
                "\xEF\xBB\xBF\r\n<CALL:1>A <EOR>\r\n<CALL:1>B <EOR>\r\n",
                1,
                "",
                {"\xEF\xBB\xBF\r\n<CALL:1>A <EOR>\r\n", "<CALL:1>B <EOR>\r\n"}},
        RunCase{"HeaderStartingWithATag",
                "<ADIF_VER:5>3.1.4 <eor> <EOH>\r\n<C:1>A<eor>\r\n",
                5,
                "<ADIF_VER:5>3.1.4 <eor> <EOH>\r\n",
                {"<C:1>A<eor>\r\n"}},
        RunCase{"EorInHeaderTextDoesNotEndIt",
                "Log <eor> x\r\n<eoh>\r\n<C:1>A<eor>\r\n",
                1,
                "Log <eor> x\r\n<eoh>\r\n",
                {"<C:1>A<eor>\r\n"}},
        RunCase{"BlanksAfterTheCutJoinTheFile",
                "h<eoh>\n<C:1>A<eor> \t\n<C:1>B<eor>  <C:1>C<eor>\n",
                1,
                "h<eoh>\n",
                {"<C:1>A<eor> \t\n", "<C:1>B<eor>", "  <C:1>C<eor>\n"}},
        RunCase{"TailStaysInTheLastFile",
                "h<eoh>\r\n<C:1>A<eor>\r\n<C:1>B<eor>\r\n\r\n<APP_LoTW_EOF>\r\n",
                1,
                "h<eoh>\r\n",
                {"<C:1>A<eor>\r\n", "<C:1>B<eor>\r\n\r\n<APP_LoTW_EOF>\r\n"}},
        RunCase{"ExactMultipleWithAnEmptyLine",
                "h<eoh>\r\n" + records(4) + "\r\n",
                2,
                "h<eoh>\r\n",
                {records(2), records(2, "\r\n", 3) + "\r\n"}},
        RunCase{"RecordOnTheHeaderEndLine",
                "WSJT-X<eoh><call:2>AB<eor>\r\n<call:2>CD<eor>\r\n",
                1,
                "WSJT-X<eoh>\r\n",
                {"<call:2>AB<eor>\r\n", "<call:2>CD<eor>\r\n"}},
        RunCase{"HeaderLineEndTakenFromItsLine",
                "h<EOH> <call:2>AB<eor>\n<call:2>CD<eor>\n",
                1,
                "h<EOH>\n",
                {" <call:2>AB<eor>\n", "<call:2>CD<eor>\n"}},
        RunCase{"HeaderLineWithoutLineEnd",
                "h<eoh><call:2>AB<eor>",
                1,
                "h<eoh>\r\n",
                {"<call:2>AB<eor>"}},
        RunCase{"LineEndsKeptAsTheyStand",
                "h\r<eoh>\r\na<eor>\rb\n<eor>\n\rc<eor>",
                2,
                "h\r<eoh>\r\n",
                {"a<eor>\rb\n<eor>\n", "\rc<eor>"}},
        RunCase{"AnEofByteEndsTheData",
                "h<eoh>\r\na<eor>\r\nb<e\x1Aor>\r\n",
                1,
                "h<eoh>\r\n",
                {"a<eor>\r\nb<e"}},
        RunCase{"AnEofByteEndsTheHeadersLine",
                "h<eoh><c:1>a<eor>\x1A tail\n",
                0,
                "h<eoh>\r\n",
                {"<c:1>a<eor>"}},
        RunCase{"AnEofByteThatARecordFollows",
                "h<eoh>\r\na<eor>\r\nb<e\x1Aor>\r\nc<eor>\r\n",
                1,
                "h<eoh>\r\n",
                {"a<eor>\r\n", "b<e\x1Aor>\r\nc<eor>\r\n"}},
        RunCase{"ZeroOrLessMakesOneFile", "h<eoh>\r\n" + records(5), 0, "h<eoh>\r\n", {records(5)}},
        RunCase{"NegativeMakesOneFile",
                "h<eoh>\r\n" + records(5),
                -2147483648LL,
                "h<eoh>\r\n",
                {records(5)}},
        RunCase{"HeaderLinesKeptWhole",
                std::string("long ") + std::string(5000, 'h') + "\r\nnul" + std::string(1, '\0') +
                    "byte\r\n<eoh>\r\n" + records(3),
                2,
                std::string("long ") + std::string(5000, 'h') + "\r\nnul" + std::string(1, '\0') +
                    "byte\r\n<eoh>\r\n",
                {records(2), records(1, "\r\n", 3)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Position is scaled to steps and rounded down, and held between 0 and steps; a maximum of 0 gives
// 0.
TEST(ProgressTest, MapsSixtyFourBitSizesOntoTheBar) {
    // Near this value, position times steps no longer fits 64 bits, so a plain multiplication
    // before the division would overflow.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const struct {
        std::int64_t position, maximum;
        int steps;
    } cases[] = {{0, 0, 10000},           {5, 0, 10000},
                 {-1, 100, 10000},        {50, 100, 10000},
                 {100, 100, 10000},       {150, 100, 10000},
                 {kMax / 2, kMax, 10000}, {kMax - 1, kMax, 10000},
                 {kMax, kMax, 10000},     {std::int64_t{5} << 32, std::int64_t{10} << 32, 100},
                 {1, kMax, 10000}};
    // Matched to cases by index, so a new case needs its entry here, or the loop reads past the
    // end. kMax is odd, so kMax / 2 lies just under half and gives 4999, not 5000; kMax - 1
    // likewise stays at 9999, and the bar is full only at the maximum.
    const int expected[] = {0, 0, 0, 5000, 10000, 10000, 4999, 9999, 10000, 50, 0};
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(scaleProgress(cases[i].position, cases[i].maximum, cases[i].steps), expected[i])
            << i;
}

}  // namespace
}  // namespace splintra

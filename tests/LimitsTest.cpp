// Byte limits, groups, output folders and dry runs: where files end, what they hold, and that a
// dry run plans exactly the files a real run writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

#include "Division.h"
#include "Errors.h"
#include "Paths.h"
#include "TestSupport.h"

namespace splintra {
namespace {

using test::readFile;
using test::ScopedTempDir;
using test::writeFile;

/// Collects the files a run reports, by name.
class ReportingHost : public test::RecordingHost {
  public:
    // Keyed by the bare name, so tests can look a file up without its folder. A second report of
    // the same name would replace the first.
    void fileEnded(const FileReport& file) override { reports[fileNameOf(file.path)] = file; }
    static std::string fileNameOf(const std::string& path) {
        // Without a separator find_last_of() gives npos, and npos + 1 wraps to 0, so the whole
        // path is taken as the name.
        return path.substr(path.find_last_of("/\\") + 1);
    }
    std::map<std::string, FileReport> reports;
};

// One row of the tables below: a log, the options to divide it with, and what must come out.
// `header` is what each file must begin with, and it is empty for a log that has none. `warnings`
// is the number expected from a real run; the dry run must give the same texts.
struct LimitCase {
    const char* name;
    std::string source;
    DivisionOptions options;
    std::string header;
    std::map<std::string, std::string> files;  // name: the bytes after the header
    std::size_t warnings = 0;
};

// Lets GoogleTest show a failing case by its name rather than as raw bytes.
void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

// A limit of 0 means no limit: limits(0, 31) cuts by bytes alone and limits(0, 0, "band") only by
// group. An empty `by` means one plain series of files.
DivisionOptions limits(std::int64_t n, std::int64_t maxBytes, const char* by = "") {
    DivisionOptions options;
    options.limits.records = n;
    options.limits.bytes = maxBytes;
    options.groupBy = by;
    return options;
}

// The earliest and the latest QSO_DATE among records written as "<QSO_DATE:8>YYYYMMDD".
std::pair<std::string, std::string> dateRange(const std::string& records) {
    const std::string tag = "<QSO_DATE:8>";
    std::string first, last;
    // The search takes the tag exactly as written, in upper case with length 8, which is how qso()
    // writes it. Records without the tag give two empty strings, and the plan's dates must then be
    // empty too.
    for (auto at = records.find(tag); at != std::string::npos; at = records.find(tag, at + 1)) {
        const std::string date = records.substr(at + tag.size(), 8);
        // Dates as YYYYMMDD sort as text in the order of time, so plain string comparison is
        // enough. The empty start value needs its own test for the earliest, as it would sort
        // before any date; for the latest, max() copes with it.
        if (first.empty() || date < first) first = date;
        last = std::max(last, date);
    }
    return {first, last};
}

// The Sizes and Groups tables both run through this one test, so a new row in either gets the full
// set of checks.
class LimitTableTest : public testing::TestWithParam<LimitCase> {};

// Each case runs with blocks of 8 bytes and of 64 KiB, as a dry run and for real. The files are
// exactly those expected, and the dry run's plan is what the real run wrote, with each file's
// dates.
TEST_P(LimitTableTest, FilesAndPlan) {
    const LimitCase& c = GetParam();
    // Blocks of 8 bytes split tags and records across reads, while 64 KiB holds each of these logs
    // whole; the results must not differ.
    for (std::size_t blockSize : {std::size_t{8}, std::size_t{64} << 10}) {
        SCOPED_TRACE(testing::Message() << "blocks of " << blockSize);
        ScopedTempDir dir;
        const std::string source = dir.file("LOG.adi");
        writeFile(source, c.source);
        // The same object does the dry run and then the real one, so anything the first leaves in
        // it would show in the second.
        DivisionRun run(blockSize);
        DivisionOptions options = c.options;
        options.dryRun = true;
        ReportingHost plan;
        // A wrong count ends the case here, since the checks by name below would only repeat the
        // failure.
        ASSERT_EQ(run.run(source, options, plan).files, static_cast<std::int64_t>(c.files.size()));
        // The dry run must leave the folder as it was, with the source alone in it.
        EXPECT_EQ(test::listFolder(dir.path()), std::set<std::string>{"LOG.adi"});

        ReportingHost host;
        ASSERT_EQ(run.run(source, c.options, host).files,
                  static_cast<std::int64_t>(c.files.size()));
        EXPECT_EQ(host.warnings.size(), c.warnings);
        // The dry run gives the same warnings, in the same order, as the real run.
        EXPECT_EQ(plan.warnings, host.warnings);
        std::set<std::string> expected{"LOG.adi"};
        for (const auto& [name, body] : c.files) {
            const std::string bytes = readFile(dir.file(name));
            EXPECT_EQ(bytes, c.header + body) << name;
            expected.insert(name);
            // Looking up a name that was not reported adds a blank report instead of failing, so a
            // missing file shows up in the comparisons that follow.
            const FileReport& planned = plan.reports[name];
            const FileReport& written = host.reports[name];
            EXPECT_EQ(planned.bytes, static_cast<std::int64_t>(bytes.size())) << name;
            EXPECT_EQ(std::pair(planned.firstDate, planned.lastDate), dateRange(body)) << name;
            EXPECT_EQ(written.bytes, planned.bytes) << name;
            EXPECT_EQ(written.records, planned.records) << name;
            EXPECT_EQ(written.path, planned.path) << name;
        }
        // The whole listing is compared, so an extra file or a leftover temporary one fails the
        // case just as a missing one does.
        EXPECT_EQ(test::listFolder(dir.path()), expected);
        EXPECT_EQ(readFile(source), c.source);

        // Put together, less their headers, the files give back the data after the header:
        // in order, or group by group with the bytes all there.
        std::string joined;
        // The names are built from the number because the map sorts as text and would put
        // LOG_10.adi before LOG_2.adi. With groups the condition is false at once and `joined`
        // stays empty.
        for (int i = 1; c.options.groupBy.empty() && i <= static_cast<int>(c.files.size()); ++i)
            joined +=
                readFile(dir.file("LOG_" + std::to_string(i) + ".adi")).substr(c.header.size());
        // This holds for grouped rows too: the header once plus the expected bodies must make up
        // the size of the source, so a row that loses or repeats a record fails. The files
        // themselves were compared with these bodies above.
        std::size_t total = 0;
        for (const auto& [name, body] : c.files) total += body.size();
        EXPECT_EQ(total + c.header.size(), c.source.size());
        if (c.options.groupBy.empty()) {
            EXPECT_EQ(c.header + joined, c.source);
        }
    }
}

// Records of 12 bytes after a 7-byte header.
const std::string kHead = "h<eoh>\n";
// Makes one record for each letter: 5 bytes of tag, 1 of data and 6 for "<eor>" and the line end.
// The limits in the Sizes table are worked out from that 12.
std::string recs(const std::string& calls) {
    std::string text;
    for (char call : calls) text += std::string("<C:1>") + call + "<eor>\n";
    return text;
}

// The lengths in the tags are counted from the values, so the records stay well formed for any
// band or call. Without a call the field is left out altogether, which is not the same as an empty
// one. A record with a 3-letter band and no call is 40 bytes.
std::string qso(const char* date, const char* band, const char* call = nullptr) {
    std::string text = std::string("<QSO_DATE:8>") + date +
                       " <BAND:" + std::to_string(std::string(band).size()) + ">" + band;
    if (call != nullptr)
        text += " <STATION_CALLSIGN:" + std::to_string(std::string(call).size()) + ">" + call;
    return text + " <EOR>\r\n";
}

const std::string kBig = "<COMMENT:40>" + std::string(40, 'x') + "<eor>\n";  // 58 bytes

// The header counts towards each file's bytes. Two records make 7 + 24 = 31, so a limit of 31
// holds both, 30 holds one, and 32 still holds two, as a third would need 43. kBig makes 65, so it
// goes alone into a file with a warning; twelve of them give ten warnings and an eleventh for the
// rest. When both limits are set, the one reached first ends the file. The tail after the last
// record never starts a file of its own.
INSTANTIATE_TEST_SUITE_P(
    Sizes, LimitTableTest,
    testing::Values(
        LimitCase{"AtARecordBoundary",
                  kHead + recs("ABCDE"),
                  limits(0, 31),
                  kHead,
                  {{"LOG_1.adi", recs("AB")}, {"LOG_2.adi", recs("CD")}, {"LOG_3.adi", recs("E")}}},
        LimitCase{"JustUnderABoundary",
                  kHead + recs("ABC"),
                  limits(0, 30),
                  kHead,
                  {{"LOG_1.adi", recs("A")}, {"LOG_2.adi", recs("B")}, {"LOG_3.adi", recs("C")}}},
        LimitCase{"JustOverABoundary",
                  kHead + recs("ABCDE"),
                  limits(0, 32),
                  kHead,
                  {{"LOG_1.adi", recs("AB")}, {"LOG_2.adi", recs("CD")}, {"LOG_3.adi", recs("E")}}},
        LimitCase{"ARecordOverTheLimitAlone",
                  kHead + recs("A") + kBig + recs("BC"),
                  limits(0, 31),
                  kHead,
                  {{"LOG_1.adi", recs("A")}, {"LOG_2.adi", kBig}, {"LOG_3.adi", recs("BC")}},
                  1},
        LimitCase{"ManyRecordsOverTheLimitWarnOfTenAndCountTheRest",
                  kHead + kBig + kBig + kBig + kBig + kBig + kBig + kBig + kBig + kBig + kBig +
                      kBig + kBig,
                  limits(0, 31),
                  kHead,
                  {{"LOG_1.adi", kBig},
                   {"LOG_2.adi", kBig},
                   {"LOG_3.adi", kBig},
                   {"LOG_4.adi", kBig},
                   {"LOG_5.adi", kBig},
                   {"LOG_6.adi", kBig},
                   {"LOG_7.adi", kBig},
                   {"LOG_8.adi", kBig},
                   {"LOG_9.adi", kBig},
                   {"LOG_10.adi", kBig},
                   {"LOG_11.adi", kBig},
                   {"LOG_12.adi", kBig}},
                  11},
        LimitCase{"RecordsReachedFirst",
                  kHead + recs("ABCDE"),
                  limits(2, 1000),
                  kHead,
                  {{"LOG_1.adi", recs("AB")}, {"LOG_2.adi", recs("CD")}, {"LOG_3.adi", recs("E")}}},
        LimitCase{"BytesReachedFirst",
                  kHead + recs("ABCDE"),
                  limits(3, 31),
                  kHead,
                  {{"LOG_1.adi", recs("AB")}, {"LOG_2.adi", recs("CD")}, {"LOG_3.adi", recs("E")}}},
        LimitCase{"TheTailStaysEvenOverTheLimit",
                  kHead + recs("ABCD") + "\n<APP_LoTW_EOF>\n",
                  limits(0, 31),
                  kHead,
                  {{"LOG_1.adi", recs("AB")}, {"LOG_2.adi", recs("CD") + "\n<APP_LoTW_EOF>\n"}}},
        LimitCase{"SeveralRecordsOnALine",
                  "h<eoh>\n<C:1>A<eor><C:1>B<eor><C:1>C<eor>\n",
                  limits(0, 30),
                  kHead,
                  {{"LOG_1.adi", "<C:1>A<eor><C:1>B<eor>"}, {"LOG_2.adi", "<C:1>C<eor>\n"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows mix what grouping must sort out: the 2024 record lies between those of 2023, bands
// differ in letter case, one call has a slash where another has a dash, and the third record has
// no call.
const std::string kQsos = qso("20230101", "20m", "K1ABC/P") + qso("20231231", "40M", "k1abc-p") +
                          qso("20240105", "20M") + qso("20230615", "20m", "W1AW");

// Each group numbers its files and applies the limits by itself. Values are put in upper case, '/'
// becomes '-', and a missing value becomes "_none". With 120 bytes, group 20M takes 7 + 68 + 40 =
// 115, and its third record of 65 starts file 2. A field in the header gives no group, and the
// BAND:3 tag with 40m lies inside the 12 data bytes of X, so it is not read as a field.
INSTANTIATE_TEST_SUITE_P(
    Groups, LimitTableTest,
    testing::Values(
        LimitCase{"ByYear",
                  kHead + kQsos,
                  limits(1000, 0, "year"),
                  kHead,
                  {{"LOG_2023_1.adi", qso("20230101", "20m", "K1ABC/P") +
                                          qso("20231231", "40M", "k1abc-p") +
                                          qso("20230615", "20m", "W1AW")},
                   {"LOG_2024_1.adi", qso("20240105", "20M")}}},
        LimitCase{"ByMonthWithOneRecordPerFile",
                  kHead + kQsos,
                  limits(1, 0, "month"),
                  kHead,
                  {{"LOG_2023-01_1.adi", qso("20230101", "20m", "K1ABC/P")},
                   {"LOG_2023-12_1.adi", qso("20231231", "40M", "k1abc-p")},
                   {"LOG_2024-01_1.adi", qso("20240105", "20M")},
                   {"LOG_2023-06_1.adi", qso("20230615", "20m", "W1AW")}}},
        LimitCase{"ByOneFieldInAnyCase",
                  kHead + kQsos,
                  limits(2, 0, "BAND"),
                  kHead,
                  {{"LOG_20M_1.adi", qso("20230101", "20m", "K1ABC/P") + qso("20240105", "20M")},
                   {"LOG_20M_2.adi", qso("20230615", "20m", "W1AW")},
                   {"LOG_40M_1.adi", qso("20231231", "40M", "k1abc-p")}}},
        LimitCase{"ByTwoFieldsWithASlashAndAMissingValue",
                  kHead + kQsos,
                  limits(0, 0, "station_callsign,band"),
                  kHead,
                  {{"LOG_K1ABC-P-20M_1.adi", qso("20230101", "20m", "K1ABC/P")},
                   {"LOG_K1ABC-P-40M_1.adi", qso("20231231", "40M", "k1abc-p")},
                   {"LOG__none-20M_1.adi", qso("20240105", "20M")},
                   {"LOG_W1AW-20M_1.adi", qso("20230615", "20m", "W1AW")}}},
        LimitCase{
            "ByAFieldNoRecordHas",
            kHead + kQsos + "\r\n<APP_LoTW_EOF>\r\n",
            limits(3, 0, "my_gridsquare"),
            kHead,
            {{"LOG__none_1.adi", qso("20230101", "20m", "K1ABC/P") +
                                     qso("20231231", "40M", "k1abc-p") + qso("20240105", "20M")},
             {"LOG__none_2.adi", qso("20230615", "20m", "W1AW") + "\r\n<APP_LoTW_EOF>\r\n"}},
            1},  // the field no record has, most likely misspelt
        LimitCase{"GroupsWithAByteLimit",
                  kHead + kQsos,
                  limits(0, 120, "band"),
                  kHead,
                  {{"LOG_20M_1.adi", qso("20230101", "20m", "K1ABC/P") + qso("20240105", "20M")},
                   {"LOG_20M_2.adi", qso("20230615", "20m", "W1AW")},
                   {"LOG_40M_1.adi", qso("20231231", "40M", "k1abc-p")}}},
        LimitCase{
            "FieldsInTheHeaderAreNoRecords",
            "<BAND:3>80m<eoh>\n<C:1>A<eor>\n<BAND:3>20m<C:1>B<eor>\n",
            limits(0, 0, "band"),
            "<BAND:3>80m<eoh>\n",
            {{"LOG__none_1.adi", "<C:1>A<eor>\n"}, {"LOG_20M_1.adi", "<BAND:3>20m<C:1>B<eor>\n"}}},
        LimitCase{"OnlyTheFirstValueOfAFieldCountsAndDataIsSkipped",
                  "<BAND:3>20m<X:12><BAND:3>40m<BAND:2>6m<eor>\n",
                  limits(0, 0, "band"),
                  "",
                  {{"LOG_20M_1.adi", "<BAND:3>20m<X:12><BAND:3>40m<BAND:2>6m<eor>\n"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// More groups than a run keeps open files, and than it remembers short names: every record
// still lands once, in order, and no file stays open; the tail goes with the last record, of a
// group written afterwards.
TEST(GroupTest, ManyGroupsTakeSeveralPasses) {
    ScopedTempDir dir;
    std::string body;
    std::map<std::string, std::string> expected;
    // Calls K0 to K299 each come twice, 300 records apart, so a group's second record arrives only
    // after all the other groups have been seen.
    for (int i = 0; i < 600; ++i) {
        const std::string call = "K" + std::to_string(i % 300);
        std::string record = "<CALL:" + std::to_string(call.size()) + ">" + call + "<eor>\n";
        // The last record is the second one of K299, so the tail belongs at the end of
        // LOG_K299_1.adi.
        if (i == 599) record += "\n<APP_LoTW_EOF>\n";
        body += record;
        // Appending builds each group's expected body in the order of the log.
        expected["LOG_" + call + "_1.adi"] += record;
    }
    const std::string source = dir.file("LOG.adi");
    writeFile(source, kHead + body);
    const int before = test::openDescriptors();
    ReportingHost host;
    EXPECT_EQ(DivisionRun(64).run(source, limits(0, 0, "call"), host).files, 300);
    // The count must be back where it was, however many files the passes opened on the way.
    EXPECT_EQ(test::openDescriptors(), before);
    EXPECT_EQ(host.reports.size(), 300u);
    for (const auto& [name, records] : expected)
        EXPECT_EQ(readFile(dir.file(name)), kHead + records) << name;
    // 300 group files and the source.
    EXPECT_EQ(test::listFolder(dir.path()).size(), 301u);

    // A dry run plans the same files, the tail in the last record's group written afterwards.
    DivisionOptions dry = limits(0, 0, "call");
    // The sizes alone are compared here, as a dry run has no files to read; a tail planned for the
    // wrong group would change two of them.
    dry.dryRun = true;
    ReportingHost plan;
    EXPECT_EQ(DivisionRun(64).run(source, dry, plan).files, 300);
    for (const auto& [name, records] : expected)
        EXPECT_EQ(plan.reports[name].bytes, static_cast<std::int64_t>((kHead + records).size()))
            << name;
}

TEST(LimitTest, AHeaderOverTheLimitIsRefusedBeforeAnyFile) {
    ScopedTempDir dir;
    const std::string source = dir.file("LOG.adi");
    // 5000 bytes of text and 23 of tags and line end make 5,023. That spans many blocks of 64
    // bytes, so the size is known only after reading on through several of them.
    const std::string header = std::string(5000, 'h') + "<ADIF_VER:5>3.1.4<EOH>\n";
    writeFile(source, header + recs("ABC"));
    // The plain and the grouped run must both refuse. A refusal is told to the host and gives 0
    // files; it is not thrown as an error.
    for (const DivisionOptions& options : {limits(0, 2048), limits(1, 2048, "band")}) {
        ReportingHost host;
        EXPECT_EQ(DivisionRun(64).run(source, options, host).files, 0);
        EXPECT_EQ(host.refusals,
                  std::vector<std::string>{
                      "The header alone is 5,023 bytes, more than the 2,048-byte limit"});
        EXPECT_EQ(test::listFolder(dir.path()), std::set<std::string>{"LOG.adi"});
    }
    ReportingHost host;
    // A limit of exactly the header plus one record is enough: 5023 + 12 holds one record, so
    // three records make three files.
    EXPECT_EQ(DivisionRun(64).run(source, limits(0, 5023 + 12), host).files, 3);
}

// Group names too long for a file name end in a hash of the whole. These two met in a hash of
// 32 bits, which refused the run as if they differed only in letter case.
TEST(GroupTest, ShortenedGroupNamesStayApart) {
    ScopedTempDir dir;
    std::string start;
    // Four values of 64 letters make 256, already over the 255 allowed for a name below, so both
    // group names have to be shortened.
    for (const char* field : {"A", "B", "C"})
        start += std::string("<") + field + ":64>" + std::string(64, field[0]) + " ";
    start += "<D:64>" + std::string(60, 'D');
    // The two records differ only in the last four letters of D, so cutting the names short
    // without a hash of the whole would give one name for both.
    const std::string records = start + "FC0X<eor>\n" + start + "Z2TA<eor>\n";
    const std::string source = dir.file("LOG.adi");
    writeFile(source, kHead + records);
    ReportingHost host;
    EXPECT_EQ(DivisionRun(64).run(source, limits(0, 0, "a,b,c,d"), host).files, 2);
    // Reports are kept by file name, so two files of the same name would leave only one entry
    // here.
    ASSERT_EQ(host.reports.size(), 2u);
    std::set<std::string> names;
    for (const auto& [name, report] : host.reports) {
        // 255 bytes is the usual longest file name on common file systems.
        EXPECT_LE(name.size(), 255u);
        names.insert(report.group);
    }
    EXPECT_EQ(names.size(), 2u);
}

// The older files are every file named as the series' or a group's that the run did not write:
// a group the log no longer has, the plain series after a grouped run, and the other way round.
TEST(GroupTest, OlderFilesOfEveryGroupAreNamed) {
    ScopedTempDir dir;
    const std::string source = dir.file("LOG.adi");
    writeFile(source, kHead + qso("20230101", "40m") + qso("20230102", "20m"));
    ReportingHost first;
    EXPECT_EQ(DivisionRun().run(source, limits(0, 0, "band"), first).files, 2);
    EXPECT_TRUE(first.older.empty());

    // The log is corrected so that both records are on 20m. Nothing removes LOG_40M_1.adi from the
    // first run, and it must be named as older; LOG_20M_1.adi is written again and so is not.
    writeFile(source, kHead + qso("20230101", "20m") + qso("20230102", "20m"));
    ReportingHost corrected;
    EXPECT_EQ(DivisionRun().run(source, limits(0, 0, "band"), corrected).files, 1);
    EXPECT_EQ(corrected.older, std::vector<std::string>{dir.file("LOG_40M_1.adi")});

    // One record per file and no groups writes LOG_1.adi and LOG_2.adi, which leaves both band
    // files as older ones.
    ReportingHost plain;
    EXPECT_EQ(DivisionRun().run(source, limits(1, 0), plain).files, 2);
    EXPECT_EQ(plain.older,
              (std::vector<std::string>{dir.file("LOG_20M_1.adi"), dir.file("LOG_40M_1.adi")}));
    // The dry run must leave out the file it plans, LOG_20M_1.adi, although it already exists, and
    // name the plain series and the 40M file, sorted by name.
    DivisionOptions dry = limits(0, 0, "band");
    dry.dryRun = true;
    ReportingHost planned;
    EXPECT_EQ(DivisionRun().run(source, dry, planned).files, 1);
    EXPECT_EQ(planned.older, (std::vector<std::string>{dir.file("LOG_1.adi"), dir.file("LOG_2.adi"),
                                                       dir.file("LOG_40M_1.adi")}));
}

// Read through the link A.adi, the log is really A_2023_1.adi, which is the name that the first
// file of group 2023 would take. Writing it would replace the log being read.
TEST(GroupTest, ASourceNamedLikeAGroupOutputIsRefused) {
    ScopedTempDir dir;
    writeFile(dir.file("A_2023_1.adi"), kHead + qso("20230101", "20m"));
    std::error_code linkError;
    // The form with an error code does not throw, so a system that does not let the test make
    // links skips it instead of failing.
    std::filesystem::create_symlink("A_2023_1.adi", dir.file("A.adi"), linkError);
    if (linkError) GTEST_SKIP() << "no symbolic links here: " << linkError.message();
    ReportingHost host;
    EXPECT_EQ(DivisionRun().run(dir.file("A.adi"), limits(1, 0, "year"), host).files, 0);
    EXPECT_EQ(host.refusals,
              std::vector<std::string>{sourceIsOutputText(dir.file("A_2023_1.adi"))});
    // The refusal must come before any write: the log still holds its own bytes.
    EXPECT_EQ(readFile(dir.file("A_2023_1.adi")), kHead + qso("20230101", "20m"));
}

TEST(OutputFolderTest, CreatedWithItsParentsExceptInADryRun) {
    ScopedTempDir dir;
    // The ending is in upper case here, while the files are still expected to end in ".adi".
    const std::string source = dir.file("LOG.ADI");
    writeFile(source, kHead + recs("ABC"));
    DivisionOptions options = limits(2, 0);
    // Neither "out" nor "2026" exists yet, so a real run has to make both.
    options.outputFolder = dir.file("out/2026");
    options.dryRun = true;
    ReportingHost plan;
    EXPECT_EQ(DivisionRun().run(source, options, plan).files, 2);
    // The plan gives the path in the folder that is still to be made, while the listing shows that
    // the dry run did not make it.
    EXPECT_EQ(plan.reports["LOG_1.adi"].path, joinPath(dir.file("out/2026"), "LOG_1.adi"));
    EXPECT_EQ(test::listFolder(dir.path()), std::set<std::string>{"LOG.ADI"});

    options.dryRun = false;
    ReportingHost host;
    EXPECT_EQ(DivisionRun().run(source, options, host).files, 2);
    EXPECT_EQ(test::listFolder(dir.path()), (std::set<std::string>{"LOG.ADI", "out"}));
    EXPECT_EQ(test::listFolder(dir.file("out/2026")),
              (std::set<std::string>{"LOG_1.adi", "LOG_2.adi"}));
    // With two records per file, the third goes into LOG_2.adi behind a header of its own.
    EXPECT_EQ(readFile(dir.file("out/2026/LOG_2.adi")), kHead + recs("C"));

    // A folder that cannot be made is a failure that names it.
    writeFile(dir.file("file"), "");
    // "file" is an ordinary file, so no folder can be made below it.
    options.outputFolder = dir.file("file/sub");
    try {
        // This failure is thrown as an Error, unlike a refusal, which goes to the host.
        DivisionRun().run(source, options, host);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.path(), dir.file("file/sub"));
    }
}

}  // namespace
}  // namespace splintra

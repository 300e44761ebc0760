// The log check: a small log for each finding, with the exact lines it must give; the real logs,
// with their counts.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Division.h"
#include "LogCheck.h"
#include "SourceReader.h"
#include "TestSupport.h"

namespace splintra {
namespace {

using test::ScopedTempDir;

const std::string kHeader = "Log\r\n<ADIF_VER:5>3.1.4\r\n<EOH>\r\n";

// A record that log services take, QSO `k` of a series.
std::string good(int k = 0) {
    return "<CALL:4>K1A" + std::string(1, static_cast<char>('A' + k)) +
           "<QSO_DATE:8>20240105<TIME_ON:4>1200<BAND:3>20m<MODE:3>FT8<eor>\r\n";
}

struct Checked {
    std::vector<std::string> lines;
    CheckSummary summary;
};

Checked check(const std::string& content, const std::string& name = "LOG.adi",
              std::size_t blockSize = SourceReader::kDefaultBlockSize) {
    ScopedTempDir dir;
    const std::string path = dir.file(name);
    test::writeFile(path, content);
    Checked checked;
    checked.summary = LogCheck::run(
        path, [&](const Finding& f) { checked.lines.push_back(findingText(name, f)); }, blockSize);
    return checked;
}

// The check of a log read in small blocks, which puts every tag and value across the edge of a
// block somewhere, finds what the check of the whole log in one block does.
void expectSameInBlocks(const std::string& log, const Checked& whole) {
    for (std::size_t blockSize : {8, 13, 64, 1000}) {
        const Checked divided = check(log, "LOG.adi", blockSize);
        EXPECT_EQ(divided.lines, whole.lines) << "blocks of " << blockSize;
        EXPECT_EQ(divided.summary, whole.summary) << "blocks of " << blockSize;
    }
}

struct CheckCase {
    const char* name;
    std::string log;
    std::vector<std::string> lines;
    std::int64_t records;
};

std::ostream& operator<<(std::ostream& out, const CheckCase& c) {
    return out << c.name;
}

const std::string kNeed = ": log services need CALL, QSO_DATE, TIME_ON, BAND or FREQ, MODE";

const CheckCase kCases[] = {
    {"CleanLog", kHeader + good(0) + good(1), {}, 2},
    {"CleanLogWithoutHeader", good(0) + good(1), {}, 2},
    // LoTW writes a comment after a blank: ADIF allows text between fields.
    {"CommentAfterAValue",
     kHeader + "<CALL:4>K1AB // the caller\r\n<QSO_DATE:8>20240105<TIME_ON:6>120030 "
               "<FREQ:6>14.074<MODE:3>FT8 <eor>\r\n",
     {},
     1},
    // A length past the end cannot be honoured: its value ends at the next tag, and the records
    // after it are records.
    {"LengthPastTheEnd",
     kHeader + good(0) + "<CALL:40>K1AB<eor>\r\n",
     {"LOG.adi:5:1: error: record 2: CALL: the length 40 runs past the end of the file",
      "LOG.adi:5:1: warning: record 2: no CALL, QSO_DATE, TIME_ON, BAND or FREQ, MODE" + kNeed},
     2},
    {"LengthPastTheEndSwallowsNoRecord",
     kHeader + good(0) +
         "<CALL:4>K1AX<COMMENT:500>oops<QSO_DATE:8>20240105<TIME_ON:4>1200"
         "<BAND:3>20m<MODE:3>FT8<eor>\r\n" +
         good(1) + good(2),
     {"LOG.adi:5:13: error: record 2: COMMENT: the length 500 runs past the end of the file"},
     4},
    // A value that holds a whole <eor> is an error, whatever follows it: two QSOs may have run
    // together, and the second gives CALL again.
    {"RecordEndInsideAValueFollowedByABlank",
     kHeader + "<CALL:4>K1AX<NOTES:10>abc <EOR>\r\n" + good(1),
     {"LOG.adi:4:13: error: record 1: NOTES: the length 10 takes in the record end <EOR>: two "
      "QSOs may have run together",
      "LOG.adi:5:1: warning: record 1: CALL: the field is given twice in one record: a reader "
      "keeps one, or two QSOs ran together"},
     1},
    {"LengthCoversARecordEnd",
     kHeader + "<call:4>K1AA <comment:12>Caf\xC3\xA9 <eor> x <qso_date:8>20240101 <eor>\r\n" +
         good(1),
     {"LOG.adi:4:14: error: record 1: comment: the length 12 ends inside the next tag <eor>",
      "LOG.adi:4:1: warning: record 1: no QSO_DATE, TIME_ON, BAND or FREQ, MODE" + kNeed,
      "LOG.adi:4:40: warning: record 2: no CALL, TIME_ON, BAND or FREQ, MODE" + kNeed,
      "LOG.adi:4:14: warning: record 1: comment: 1 value holds bytes above 127, which ADIF's "
      ".adi files do not allow; all are valid UTF-8; the first is here"},
     3},
    {"LogCutShortInsideATag",
     kHeader + good(0) + "<CAL",
     {"LOG.adi:5:1: error: record 2: CAL: the tag <CAL never closes",
      "LOG.adi:5:1: error: record 2: the log ends after these fields without an <eor>"},
     1},
    {"FieldGivenTwice",
     kHeader + "<CALL:4>K1AB<QSO_DATE:8>20240105<call:4>K1AC<TIME_ON:4>1200<BAND:3>20m"
               "<MODE:3>FT8<eor>\r\n",
     {"LOG.adi:4:33: warning: record 1: call: the field is given twice in one record: a reader "
      "keeps one, or two QSOs ran together"},
     1},
    {"LengthIntoTheNextTag",
     kHeader + "<CALL:6>K1AB<QSO_DATE:8>20240105<TIME_ON:4>1200<BAND:3>20m<MODE:3>FT8<eor>\r\n",
     {"LOG.adi:4:1: error: record 1: CALL: the length 6 ends inside the next tag <QSO_DATE:8>"},
     1},
    {"NoRecordEndAtTheEnd",
     kHeader + good(0) + "\r\n<CALL:4>K1AB<MODE:3>FT8\r\n",
     {"LOG.adi:6:1: error: record 2: the log ends after these fields without an <eor>"},
     1},
    {"TagThatNeverCloses",
     kHeader + "<CALL:4 K1AB\r\n<QSO_DATE:8>20240105<TIME_ON:4>1200<BAND:3>20m<MODE:3>FT8<eor>",
     {"LOG.adi:4:1: error: record 1: CALL: the tag <CALL:4 K1AB never closes",
      "LOG.adi:4:1: warning: record 1: no CALL" + kNeed},
     1},
    {"LengthThatIsNoNumber",
     kHeader + "<QSO_DATE:8>20240105<CALL:A>K1AB<TIME_ON:4>1200<BAND:3>20m<MODE:3>FT8<eor>",
     {"LOG.adi:4:21: error: record 1: CALL: the length in <CALL:A> is not a number",
      "LOG.adi:4:1: warning: record 1: no CALL" + kNeed},
     1},
    {"ValueLongerThanItsLength",
     kHeader + "<CALL:3>K1AB<QSO_DATE:8>20240105<TIME_ON:4>1200<BAND:3>20m<MODE:3>FT8<eor>",
     {"LOG.adi:4:1: warning: record 1: CALL: the value is 1 byte longer than its length 3"},
     1},
    {"LengthCountsCharacters",
     kHeader + "<NAME:4>J\xC3\xBCrg" + good(0),
     {"LOG.adi:4:1: warning: record 1: NAME: the length 4 counts characters, not bytes",
      "LOG.adi:4:1: warning: record 1: NAME: 1 value holds bytes above 127, which ADIF's .adi "
      "files do not allow; all are valid UTF-8; the first is here"},
     1},
    {"ControlCharacter",
     kHeader + good(0) + "<NAME:3>a\x07z" + good(1),
     {"LOG.adi:5:1: warning: record 2: NAME: the value holds a control character (0x07)"},
     2},
    {"LineBreaksInAValueAreNoControlCharacters",
     kHeader + "<NOTES:5>a\r\n\tz\r\n" + good(0) + "<NOTES:2>\r\r" + good(1),
     {},
     2},
    {"MissingFields",
     kHeader + "<CALL:4>K1AB<FREQ:6>14.074<eor>\r\n",
     {"LOG.adi:4:1: warning: record 1: no QSO_DATE, TIME_ON, MODE" + kNeed},
     1},
    {"NotADate",
     kHeader + "<CALL:4>K1AB<QSO_DATE:8>20230229<TIME_ON:4>1200<BAND:3>20m<MODE:3>FT8<eor>",
     {"LOG.adi:4:13: warning: record 1: QSO_DATE: \"20230229\" is not a date YYYYMMDD"},
     1},
    {"NotATime",
     kHeader + "<CALL:4>K1AB<QSO_DATE:8>20240229<TIME_ON:4>2460<BAND:3>20m<MODE:3>FT8<eor>",
     {"LOG.adi:4:33: warning: record 1: TIME_ON: \"2460\" is not a time HHMM or HHMMSS"},
     1},
    {"TheSameQsoTwice",
     kHeader + good(0) + good(1) +
         "<call:4>k1aa<qso_date:8>20240105<time_on:6>120059<band:3>20M<mode:3>ft8<eor>\r\n",
     {"LOG.adi:6:1: warning: record 3: the same QSO as record 1: CALL, QSO_DATE, "
      "TIME_ON, BAND and MODE"},
     3},
    // Values of several words, up to the 32 bytes read at once and past them.
    {"TheSameQsoTwiceWithLongValues",
     kHeader + "<CALL:17>VP8/K1ABC/MM/QRP2<QSO_DATE:8>20240105<TIME_ON:4>1200" + "<BAND:33>" +
         std::string(32, 'b') + "x<MODE:9>OLIVIA8X1<eor>\r\n" +
         "<CALL:17>vp8/k1abc/mm/qrp2<QSO_DATE:8>20240105<TIME_ON:4>1200" + "<BAND:33>" +
         std::string(32, 'B') + "X<MODE:9>olivia8x1<eor>\r\n",
     {"LOG.adi:5:1: warning: record 2: the same QSO as record 1: CALL, QSO_DATE, "
      "TIME_ON, BAND and MODE"},
     2},
    // Only the letters' case is ignored, and each field is compared on its own.
    {"NotTheSameQsoWhereMoreThanTheCaseDiffers",
     kHeader + "<CALL:4>K1@B<QSO_DATE:8>20240105<TIME_ON:4>1200<BAND:3>20m<MODE:3>FT8<eor>\r\n" +
         "<CALL:4>K1`B<QSO_DATE:8>20240105<TIME_ON:4>1200<BAND:3>20m<MODE:3>FT8<eor>\r\n" +
         "<CALL:4>K1@B<QSO_DATE:8>20240105<TIME_ON:4>1200<BAND:4>20mF<MODE:2>T8<eor>\r\n",
     {},
     3},
    // A field a record lacks is empty for the comparison, whatever the record before held.
    {"ALackingBandIsNotTheBandBefore",
     kHeader + good(0) +
         "<CALL:4>W1AW<QSO_DATE:8>20240105<TIME_ON:4>1200<FREQ:6>14.074<MODE:3>FT8<eor>\r\n"
         "<CALL:4>W1AW<QSO_DATE:8>20240105<TIME_ON:4>1200<BAND:3>20m<MODE:3>FT8<eor>\r\n",
     {},
     3},
    {"BytesAbove127NotUtf8",
     kHeader + good(0) + "<NAME:3>J\xFCr" + good(1) + "<QTH:2>\xE9t" + good(2),
     {"LOG.adi:5:1: warning: record 2: NAME: 2 values hold bytes above 127, which ADIF's .adi "
      "files do not allow; not all are valid UTF-8; the first is here"},
     3},
    // What the division refuses is an error, with its words and why.
    {"EmptyFile",
     "",
     {"LOG.adi:1:1: error: header: <EOH> not found - no valid ADIF file!: the file is empty"},
     0},
    {"PlainText",
     "Dear OM,\r\n73\r\n",
     {"LOG.adi:1:1: error: header: <EOH> not found - no valid ADIF file!: it holds no <EOH> and "
      "no <EOR>"},
     0},
    {"HeaderAndNoRecord",
     kHeader,
     {"LOG.adi:1:1: error: header: No QSO records after <EOH> - nothing to divide!: it holds a "
      "header and no record"},
     0},
    {"Utf16",
     std::string("\xFF\xFE<\0E\0O\0H\0>\0", 12),
     {"LOG.adi:1:1: error: header: <EOH> not found - no valid ADIF file!: UTF-16 is not an "
      "encoding ADIF's .adi files use"},
     0},
    {"CutInsideATagName",
     "Log\r\n<eor>\n<CAL",
     {"LOG.adi:3:1: error: header: CAL: the tag <CAL never closes",
      "LOG.adi:3:1: error: header: <EOH> not found - no valid ADIF file!: the file ends inside "
      "the tag <CAL"},
     0},
    {"LostEoh",
     "Log\r\n<ADIF_VER:5>3.1.4\r\n" + good(0),
     {"LOG.adi:1:1: error: header: <EOH> not found - no valid ADIF file!: it does not start with "
      "a tag, so its header needs an <EOH>"},
     0},
    // The data ends at a 0x1A that no record follows: the fields after it are not divided.
    {"FieldsAfterAnEndOfFileMark",
     kHeader + good(0) + "\x1a<CALL:4>K1AB",
     {"LOG.adi:5:1: warning: record 2: the bytes after the end-of-file mark (0x1A) on line 5 are "
      "not divided"},
     1},
    // Every finding is one line, and no control byte of the log reaches a terminal.
    {"ControlBytesAreQuoted",
     kHeader + "<CALL:4 K\x1b[31m\r\n" + good(0),
     {"LOG.adi:4:1: error: record 1: CALL: the tag <CALL:4 K\\x1b[31m never closes"},
     1},
    {"LengthTooLargeForAnyFile",
     kHeader + good(0) + "<NOTES:99999999999999999999999>a<eor>\r\n",
     {"LOG.adi:5:1: error: record 2: NOTES: the length 99999999999999999999999 runs past the end "
      "of the file",
      "LOG.adi:5:1: warning: record 2: no CALL, QSO_DATE, TIME_ON, BAND or FREQ, MODE" + kNeed},
     2},
    // Values are compared whole, not by their first bytes.
    {"NotTheSameQsoWhereLongCallsDiffer",
     kHeader + "<CALL:40>" + std::string(39, 'K') + "A<QSO_DATE:8>20240105<TIME_ON:4>1200" +
         "<BAND:3>20m<MODE:3>FT8<eor>\r\n<CALL:40>" + std::string(39, 'K') +
         "B<QSO_DATE:8>20240105<TIME_ON:4>1200<BAND:3>20m<MODE:3>FT8<eor>\r\n",
     {},
     2},
    // The header's own fields are no record's.
    {"HeaderFieldsAreNoRecord",
     "<ADIF_VER:3>3.1.4<EOH>\r\n" + good(0),
     {"LOG.adi:1:1: warning: header: ADIF_VER: the value is 2 bytes longer than its length 3"},
     1},
};

class LogCheckTest : public testing::TestWithParam<CheckCase> {};

TEST_P(LogCheckTest, FindsWhatIsWrongAndWhere) {
    const CheckCase& c = GetParam();
    const Checked checked = check(c.log);
    EXPECT_EQ(checked.lines, c.lines);
    EXPECT_EQ(checked.summary.records, c.records);
    std::int64_t errors = 0;
    for (const std::string& line : c.lines) errors += line.find(": error: ") != std::string::npos;
    EXPECT_EQ(checked.summary.errors, errors);
    EXPECT_EQ(checked.summary.warnings, std::ssize(c.lines) - errors);
    expectSameInBlocks(c.log, checked);
}

INSTANTIATE_TEST_SUITE_P(Logs, LogCheckTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(LogCheckTest, TellsAHundredOfAKindAndCountsTheRest) {
    std::string log = kHeader;
    for (int i = 0; i < 150; ++i) log += "<CALL:4>K1AB<eor>\r\n";
    const Checked checked = check(log);
    EXPECT_EQ(checked.lines.size(), 100u);
    EXPECT_EQ(checked.summary.warnings, 150);
    EXPECT_EQ(checked.summary.perKind[static_cast<std::size_t>(Finding::Kind::MissingFields)], 150);
    EXPECT_EQ(moreFindingsText("LOG.adi", Finding::Kind::MissingFields, 50),
              "LOG.adi: 50 more warnings of this kind: a record lacks fields that log services "
              "need");
    EXPECT_EQ(checkSummaryText(checked.summary), "150 records checked: 0 errors, 150 warnings");
}

// Findings that wait while the check cannot tell the header from the first record are kept up
// to the cap of each kind, and the rest counted.
// Findings far into a log, many 4 KiB steps of lines past its start, with CR LF, LF and a lone
// CR as line ends, each line end across a block's edge somewhere: each is told on its own line
// and column, counted here from the line ends themselves. The same QSO again, told at the end
// of the check, too.
TEST(LogCheckTest, FindingsFarIntoTheLogTellTheirPlaces) {
    std::string log = kHeader;
    std::vector<std::string> expected;
    std::int64_t line = 4;  // the header's three lines, then the records'
    const std::vector<std::string> ends = {"\r\n", "\n", "\r"};
    for (int r = 1; r <= 600; ++r) {
        const std::string end = ends[static_cast<std::size_t>(r) % ends.size()];
        const std::string call = "<CALL:5>K" + std::to_string(1000 + r);
        if (r % 97 == 0) {
            // Two blanks, then a date that is none, on the record's second line.
            log += "  " + call + end + "<QSO_DATE:8>2024x105<TIME_ON:4>1200<BAND:3>20m" +
                   "<MODE:3>FT8<eor>" + end;
            expected.push_back("LOG.adi:" + std::to_string(line + 1) + ":1: warning: record " +
                               std::to_string(r) +
                               ": QSO_DATE: \"2024x105\" is not a date YYYYMMDD");
            line += 2;
        } else {
            log += call + "<QSO_DATE:8>20240105<TIME_ON:4>1200<BAND:3>20m<MODE:3>FT8<eor>" + end;
            line += 1;
        }
    }
    // Record 601 is record 1 again, in a column of its own.
    log += "   <CALL:5>K1001<QSO_DATE:8>20240105<TIME_ON:4>1200<BAND:3>20m<MODE:3>FT8<eor>\r\n";
    expected.push_back("LOG.adi:" + std::to_string(line) +
                       ":4: warning: record 601: the same QSO as record 1: CALL, QSO_DATE, "
                       "TIME_ON, BAND and MODE");
    ASSERT_GT(log.size(), std::size_t{8} * 4096);
    for (const std::size_t blockSize : {std::size_t{8}, std::size_t{4099}, std::size_t{1} << 16}) {
        SCOPED_TRACE(testing::Message() << "blocks of " << blockSize);
        const Checked checked = check(log, "LOG.adi", blockSize);
        ASSERT_EQ(checked.lines.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(checked.lines[k], expected[k]);
    }
}

TEST(LogCheckTest, FindingsBeforeTheFirstMarkerStayBounded) {
    std::string log;
    for (int i = 0; i < 1000; ++i) log += "<x:1>\x01";
    const Checked checked = check(log);
    const auto control = static_cast<std::size_t>(FindingKind::ControlCharacters);
    EXPECT_EQ(checked.summary.perKind[control], 1000);
    EXPECT_EQ(std::count_if(checked.lines.begin(), checked.lines.end(),
                            [](const std::string& l) {
                                return l.find("control character") != std::string::npos;
                            }),
              100);
}

// A UTF-8 log whose lengths count characters: every such field is told, and the walk stays in
// step, so that the fields after them are read right.
TEST(LogCheckTest, LengthsThatCountCharactersInEachField) {
    const std::string log =
        kHeader +
        "<CALL:5>SP9XY<NAME:8>Zdzis\xC5\x82\x61w<QTH:6>Krak\xC3\xB3w<QSO_DATE:8>20240105"
        "<TIME_ON:4>1200<BAND:3>40m<MODE:2>CW<eor>\r\n" +
        "<CALL:5>OK1AB<NAME:4>Ji\xC5\x99\xC3\xAD<QSO_DATE:8>20240106<TIME_ON:4>1300<BAND:3>"
        "40m<MODE:2>CW<eor>\r\n";
    const Checked checked = check(log);
    ASSERT_EQ(checked.lines.size(), 4u) << testing::PrintToString(checked.lines);
    EXPECT_EQ(checked.lines[0],
              "LOG.adi:4:14: warning: record 1: NAME: the length 8 counts characters, not bytes");
    EXPECT_EQ(checked.lines[1],
              "LOG.adi:4:31: warning: record 1: QTH: the length 6 counts characters, not bytes");
    EXPECT_EQ(checked.lines[2],
              "LOG.adi:5:14: warning: record 2: NAME: the length 4 counts characters, not bytes");
    EXPECT_EQ(checked.lines[3],
              "LOG.adi:4:14: warning: record 1: NAME: 3 values hold bytes above 127, which "
              "ADIF's .adi files do not allow; all are valid UTF-8; the first is here");
    EXPECT_EQ(checked.summary.errors, 0);
}

// Logs that break the rules where a reader may lose its step: the division (a dry run, a record
// per file) and the check count the same records, and the check finds the same whatever the
// size of the blocks it reads.
struct AlikeCase {
    const char* name;
    std::string log;
    std::int64_t records;
};

std::ostream& operator<<(std::ostream& out, const AlikeCase& c) {
    return out << c.name;
}

const std::string kLongName(3000, 'N');

const AlikeCase kAlikeCases[] = {
    {"LengthSwallowingAnEor", kHeader + "<NOTES:20>ab<eor>\r\n" + good(1) + good(2), 3},
    {"LessThanInAValue", kHeader + "<NOTES:3>a<b" + good(1) + "<NOTES:3>a<bc" + good(2), 2},
    {"CutRecord", kHeader + good(1) + "<CALL:4>K1AB<QSO_DA", 1},
    {"CommentsBetweenRecords", kHeader + good(1) + "// exported <today>\r\n" + good(2), 2},
    {"NoHeader", good(1) + "<NOTES:4>a<b>" + good(2), 2},
    {"EndOfFileMarkBeforeFields", kHeader + good(1) + "\x1a<CALL:4>K1AB", 1},
    {"EndOfFileMarkBeforeRecords", kHeader + good(1) + "\x1a" + good(2), 2},
    {"EndOfFileMarkAfterTheHeader", "h\r\n<EOH>\x1a\r" + good(1), 1},
    {"LongTagName",
     kHeader + good(1) + "<" + kLongName + ":2>ab" + good(2) + "<" + kLongName + good(3), 3},
    {"LongTagNameSwallowingAnEor", kHeader + "<" + kLongName + ":9>ab<eor>\r\nx" + good(2), 2},
};

class ReadAlikeTest : public testing::TestWithParam<AlikeCase> {};

TEST_P(ReadAlikeTest, TheDivisionAndTheCheckCountTheSameRecords) {
    const AlikeCase& c = GetParam();
    ScopedTempDir dir;
    const std::string path = dir.file("LOG.adi");
    test::writeFile(path, c.log);
    DivisionOptions options;
    options.limits.records = 1;
    options.dryRun = true;
    test::RecordingHost host;
    EXPECT_EQ(DivisionRun().run(path, options, host).files, c.records);
    const Checked whole = check(c.log);
    EXPECT_EQ(whole.summary.records, c.records);
    expectSameInBlocks(c.log, whole);
    // The long name moved across a block's edge, a step at a time, by a comment before the
    // first record: the check and the division read it alike wherever the edge falls.
    if (c.log.find(kLongName) != std::string::npos) {
        constexpr std::size_t kBlock = 4096;
        for (std::size_t pad = 0; pad < kLongName.size() + 200; pad += 97) {
            const std::string moved =
                kHeader + std::string(pad, ' ') + c.log.substr(kHeader.size());
            const Checked wholeMoved = check(moved);
            EXPECT_EQ(wholeMoved.summary.records, c.records) << pad;
            EXPECT_EQ(check(moved, "LOG.adi", kBlock).summary, wholeMoved.summary) << pad;
            test::writeFile(path, moved);
            test::RecordingHost each;
            EXPECT_EQ(DivisionRun(kBlock).run(path, options, each).files, c.records) << pad;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Logs, ReadAlikeTest, testing::ValuesIn(kAlikeCases),
                         [](const testing::TestParamInfo<AlikeCase>& info) {
                             return std::string(info.param.name);
                         });

// A value whose right length takes in an <eor> is found wherever the <eor> lies in it and
// wherever the value lies in the scanner's 64-byte steps: short, across a step, and longer than
// one. The check tells it once, and --repair sets the record aside.
TEST(LogCheckTest, ARecordEndInAValueIsFoundWhereverItLies) {
    for (const std::size_t size : {std::size_t{12}, std::size_t{90}, std::size_t{300}}) {
        for (const std::size_t at : {std::size_t{0}, size / 2, size - 5}) {
            std::string value(size, 'x');
            value.replace(at, 5, "<EoR>");
            for (std::size_t pad = 0; pad < 70; pad += 3) {
                SCOPED_TRACE(testing::Message()
                             << size << " bytes, <eor> at " << at << ", pad " << pad);
                const std::string log = kHeader + std::string(pad, ' ') +
                                        "<CALL:4>K1AB<NOTES:" + std::to_string(size) + ">" + value +
                                        " " + good(1) + good(2);
                const Checked whole = check(log);
                EXPECT_EQ(whole.summary.errors, 1);
                ASSERT_FALSE(whole.lines.empty());
                EXPECT_NE(whole.lines[0].find("NOTES: the length " + std::to_string(size) +
                                              " takes in the record end <EoR>"),
                          std::string::npos)
                    << whole.lines[0];
                EXPECT_EQ(check(log, "LOG.adi", 13).summary, whole.summary);

                ScopedTempDir dir;
                test::writeFile(dir.file("LOG.adi"), log);
                DivisionOptions options;
                options.repair = true;
                options.dryRun = true;
                test::RecordingHost host;
                EXPECT_EQ(DivisionRun().run(dir.file("LOG.adi"), options, host).files, 1);
                EXPECT_EQ(host.repair.setAside, 1);
            }
        }
    }
}

TEST(LogCheckTest, RealLogs) {
    const std::vector<std::filesystem::path> all = test::samples(SPLINTRA_SAMPLES_DIR);
    if (all.empty()) GTEST_SKIP() << "no samples in " << SPLINTRA_SAMPLES_DIR;
    // Errors and warnings of each, as the check found them; what they are is in the note beside.
    const std::map<std::string, std::pair<std::int64_t, std::int64_t>> expected = {
        // Four multi-line values whose lengths still count the CR LF the file no longer holds.
        {"ADIF_316_test_QSOs_2025_08_27.adi", {4, 0}},
        // ADDRESS values one byte longer than their lengths.
        {"Log4OM.adi", {0, 122}},
        // The same QSO twice.
        {"N3FJP-AClogAdif.adi", {0, 1}},
        {"eqsl-YP100UPT969505.adi", {0, 0}},
        {"fle-G8TJZ-RS44.adi", {0, 0}},
        {"hrd-wsjtx-EI3CTB.adi", {0, 2}},
        {"jtdx-BI1NIZ.adi", {0, 25}},
        {"logger32-Log32Sync.adi", {0, 0}},
        // Comments after the values: no finding.
        {"lotwreport-k5dru.adi", {0, 0}},
        // UTF-8 names: bytes above 127, told once.
        {"qrz-utf8-BD5HLI.adi", {0, 1}},
        // Two FREQ lengths that run into the next tag; GBK comments whose lengths count
        // characters.
        {"wsjtx-gbk-BG6VBM.adi", {2, 845}},
    };
    for (const std::filesystem::path& sample : all) {
        const std::string name = sample.filename().string();
        CheckSummary summary = LogCheck::run(sample.string(), [&](const Finding& f) {
            // Every finding points into the file.
            EXPECT_GE(f.line, 1) << name;
            EXPECT_GE(f.column, 1) << name;
        });
        const auto it = expected.find(name);
        if (it == expected.end()) {
            EXPECT_EQ(summary.errors, 0) << name;
            continue;
        }
        EXPECT_EQ(summary.errors, it->second.first) << name;
        EXPECT_EQ(summary.warnings, it->second.second) << name;
    }
    // Read in small blocks, each finds the same.
    for (const std::filesystem::path& sample : all) {
        std::vector<std::string> whole, divided;
        const auto into = [](std::vector<std::string>& lines) {
            return [&lines](const Finding& f) { lines.push_back(findingText("LOG", f)); };
        };
        const CheckSummary a = LogCheck::run(sample.string(), into(whole));
        const CheckSummary b = LogCheck::run(sample.string(), into(divided), 4093);
        EXPECT_EQ(divided, whole) << sample.filename();
        EXPECT_EQ(b, a) << sample.filename();
    }
}

}  // namespace
}  // namespace splintra

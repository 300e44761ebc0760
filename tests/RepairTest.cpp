// --repair: the lengths it mends, the records it sets aside, and the bytes it keeps.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "Division.h"
#include "LogCheck.h"
#include "RepairModel.h"
#include "TestSupport.h"

namespace splintra {
namespace {

using test::readFile;
using test::RecordingHost;
using test::ScopedTempDir;
using test::writeFile;

const std::string kHead = "h<eoh>\n";

struct RepairCase {
    const char* name;
    std::string records;   // after the header
    std::string kept;      // LOG_1.adi after the header
    std::string rejected;  // LOG_rejected.adi after the header; none when empty
    std::int64_t mended = 0;
    std::vector<std::string> told;  // the lines of the records set aside
};

void PrintTo(const RepairCase& c, std::ostream* os) {
    *os << c.name;
}

class RepairTableTest : public testing::TestWithParam<RepairCase> {};

// Each case divided with --repair into one file, in blocks of 8 bytes and of 64 KiB: the file
// holds the records kept, mended, and the rejected file those set aside, as they were.
TEST_P(RepairTableTest, MendsAndSetsAside) {
    const RepairCase& c = GetParam();
    for (std::size_t blockSize : {std::size_t{8}, std::size_t{64} << 10}) {
        SCOPED_TRACE(testing::Message() << "blocks of " << blockSize);
        ScopedTempDir dir;
        writeFile(dir.file("LOG.adi"), kHead + c.records);
        DivisionOptions options;
        options.limits.records = 0;
        options.repair = true;
        RecordingHost host;
        ASSERT_EQ(DivisionRun(blockSize).run(dir.file("LOG.adi"), options, host).files, 1)
            << (host.refusals.empty() ? "" : host.refusals[0]);
        EXPECT_EQ(readFile(dir.file("LOG_1.adi")), kHead + c.kept);
        std::set<std::string> files{"LOG.adi", "LOG_1.adi"};
        if (!c.rejected.empty()) {
            files.insert("LOG_rejected.adi");
            EXPECT_EQ(readFile(dir.file("LOG_rejected.adi")), kHead + c.rejected);
        }
        EXPECT_EQ(test::listFolder(dir.path()), files);
        EXPECT_EQ(host.repair.mendedLengths, c.mended);
        EXPECT_EQ(host.repair.setAside, static_cast<std::int64_t>(c.told.size()));
        // Each line names the log by its path as given, as the check's lines do.
        std::vector<std::string> told;
        for (const std::string& line : c.told) told.push_back(dir.path() + "/" + line);
        EXPECT_EQ(host.setAside, told);
        EXPECT_EQ(readFile(dir.file("LOG.adi")), kHead + c.records);
        // The check counts what the mending does: the lengths of the QSOs kept, and the QSOs
        // set aside.
        const CheckSummary checked = LogCheck::run(
            dir.file("LOG.adi"), [](const Finding&) {}, blockSize);
        EXPECT_EQ(checked.mendable, c.mended);
        EXPECT_EQ(checked.setAside, static_cast<std::int64_t>(c.told.size()));
    }
}

const std::string kGood = "<CALL:4>K1AB<eor>\n";

INSTANTIATE_TEST_SUITE_P(
    Logs, RepairTableTest,
    testing::Values(
        RepairCase{"Utf8Accents",
                   "<NAME:6>J\xC3\xBCrgen <CALL:4>DL1X<eor>\n",
                   "<NAME:7>J\xC3\xBCrgen <CALL:4>DL1X<eor>\n",
                   "",
                   1,
                   {}},
        RepairCase{"Utf8Cjk",
                   "<COMMENT:2>\xE4\xB8\xAD\xE6\x96\x87 <CALL:4>BG6X<eor>\n",
                   "<COMMENT:6>\xE4\xB8\xAD\xE6\x96\x87 <CALL:4>BG6X<eor>\n",
                   "",
                   1,
                   {}},
        RepairCase{"Utf8FourBytes",
                   "<COMMENT:4>73 \xF0\x9F\x99\x82<eor>\n",
                   "<COMMENT:7>73 \xF0\x9F\x99\x82<eor>\n",
                   "",
                   1,
                   {}},
        RepairCase{"Gbk",
                   "<COMMENT:3>\xD6\xD0\xCE\xC4!<CALL:4>BG6X<eor>\n",
                   "<COMMENT:5>\xD6\xD0\xCE\xC4!<CALL:4>BG6X<eor>\n",
                   "",
                   1,
                   {}},
        RepairCase{"LineEndsCountedAsCrLf",
                   "<ADDRESS:12>1 Main\nX\nY<CALL:4>K1AB<eor>\n",
                   "<ADDRESS:10>1 Main\nX\nY<CALL:4>K1AB<eor>\n",
                   "",
                   1,
                   {}},
        RepairCase{"LowerCaseNameAndType",
                   "<comment:2:s>\xE4\xB8\xAD\xE6\x96\x87<eor>\n",
                   "<comment:6:s>\xE4\xB8\xAD\xE6\x96\x87<eor>\n",
                   "",
                   1,
                   {}},
        RepairCase{"ValueEndingRightAtTheEor",
                   "<QTH:4>K\xC3\xB6ln<eor>\n" + kGood,
                   "<QTH:5>K\xC3\xB6ln<eor>\n" + kGood,
                   "",
                   1,
                   {}},
        RepairCase{"TwoInOneRecordAndCommentsBetween",
                   "<NAME:4>J\xC3\xB6rg<QTH:4>K\xC3\xB6ln<eor>\n// a note\n" + kGood,
                   "<NAME:5>J\xC3\xB6rg<QTH:5>K\xC3\xB6ln<eor>\n// a note\n" + kGood,
                   "",
                   2,
                   {}},
        // Seven bytes and a blank: right, though seven characters would fit too.
        RepairCase{"ARightLengthIsLeftAlone",
                   "<COMMENT:7>73 \xF0\x9F\x99\x82 GL<eor>\n",
                   "<COMMENT:7>73 \xF0\x9F\x99\x82 GL<eor>\n",
                   "",
                   0,
                   {}},
        RepairCase{"ALongerValueNoReadingExplainsIsKept",
                   "<CALL:3>K1ABC<eor>\n",
                   "<CALL:3>K1ABC<eor>\n",
                   "",
                   0,
                   {}},
        RepairCase{"ALengthIntoTheNextTag",
                   kGood + "<FREQ:9>14.07<CALL:4>K1AB<eor>\n" + kGood,
                   kGood + kGood,
                   "<FREQ:9>14.07<CALL:4>K1AB<eor>\n",
                   0,
                   {"LOG.adi:3:1: error: record 2: FREQ: the length 9 ends inside the next tag "
                    "<CALL:4> (set aside)"}},
        RepairCase{"ATagThatNeverCloses",
                   kGood + "<CALL:4 K1AB<eor>\n",
                   kGood,
                   "<CALL:4 K1AB<eor>\n",
                   0,
                   {"LOG.adi:3:1: error: record 2: CALL: the tag <CALL:4 K1AB never closes "
                    "(set aside)"}},
        RepairCase{"ALengthThatIsNoNumber",
                   "<CALL:x>K1AB<eor>\n" + kGood,
                   kGood,
                   "<CALL:x>K1AB<eor>\n",
                   0,
                   {"LOG.adi:2:1: error: record 1: CALL: the length in <CALL:x> is not a "
                    "number (set aside)"}},
        RepairCase{"FieldsWithNoEorAtTheEnd",
                   kGood + "<CALL:4>K1AB\n",
                   kGood,
                   "<CALL:4>K1AB\n",
                   0,
                   {"LOG.adi:3:1: error: record 2: the log ends after these fields without an "
                    "<eor> (set aside)"}},
        RepairCase{"ALengthPastTheEnd",
                   kGood + "<COMMENT:50>abc<eor>\n",
                   kGood,
                   "<COMMENT:50>abc<eor>\n",
                   0,
                   {"LOG.adi:3:1: error: record 2: COMMENT: the length 50 runs past the end of "
                    "the file (set aside)"}},
        // A length past the end sets aside its record alone: the records after it are kept.
        RepairCase{"ALengthPastTheEndBeforeOtherRecords",
                   kGood + "<COMMENT:500>oops<eor>\n" + kGood + kGood,
                   kGood + kGood + kGood,
                   "<COMMENT:500>oops<eor>\n",
                   0,
                   {"LOG.adi:3:1: error: record 2: COMMENT: the length 500 runs past the end of "
                    "the file (set aside)"}},
        // A reading that takes in a tag the reader found, or ends in the blank or line end
        // before one, is no reading: the field it would swallow stays a field.
        RepairCase{"AReadingThatTakesInTheNextField",
                   "<NOTES:14>\xC3\xA9\xC3\xA9<CALL:4>W1AW<eor>\n" + kGood,
                   kGood,
                   "<NOTES:14>\xC3\xA9\xC3\xA9<CALL:4>W1AW<eor>\n",
                   0,
                   {"LOG.adi:2:1: error: record 1: NOTES: the length 14 ends inside the next tag "
                    "<CALL:4> (set aside)"}},
        RepairCase{"AReadingThatEndsInsideALaterField",
                   "<NOTES:15>\xC3\xA9\xC3\xA9<COMMENT:5>ab cd<eor>\n" + kGood,
                   kGood,
                   "<NOTES:15>\xC3\xA9\xC3\xA9<COMMENT:5>ab cd<eor>\n",
                   0,
                   {"LOG.adi:2:1: error: record 1: NOTES: the length 15 ends inside the next tag "
                    "<COMMENT:5> (set aside)"}},
        RepairCase{"ACrLfReadingThatTakesInFieldsOnLaterLines",
                   "<call:4>K1AA <comment:30>abc\n<band:3>20m\n<mode:2>CW\n<eor>\n" + kGood,
                   kGood,
                   "<call:4>K1AA <comment:30>abc\n<band:3>20m\n<mode:2>CW\n<eor>\n",
                   0,
                   {"LOG.adi:2:14: error: record 1: comment: the length 30 ends inside the next "
                    "tag <band:3> (set aside)"}},
        RepairCase{"AReadingThatEndsInTheBlankBeforeTheEor",
                   "<CALL:4>K1AB<COMMENT:6>TNX \xF0\x9F\x91\x8D <eor>\n",
                   "<CALL:4>K1AB<COMMENT:6>TNX \xF0\x9F\x91\x8D <eor>\n",
                   "",
                   0,
                   {}},
        // A length that covers an <eor>: the QSO may go on after it, so the record and all up to
        // the next <eor> after the length are set aside as one; no half is kept as a QSO.
        RepairCase{
            "ALengthThatCoversAnEor",
            "<call:4>K1AA <comment:12>Caf\xC3\xA9 <eor> x <qso_date:8>20240101 <eor>\n" + kGood,
            kGood,
            "<call:4>K1AA <comment:12>Caf\xC3\xA9 <eor> x <qso_date:8>20240101 <eor>\n",
            0,
            {"LOG.adi:2:14: error: record 1: comment: the length 12 ends inside the next "
             "tag <eor> (set aside)"}},
        RepairCase{"ALengthThatEndsAfterAnEorAndABlank",
                   "<CALL:4>K1AA<NOTES:10>abc <EOR>\n<CALL:4>K2BB<eor>\n" + kGood,
                   kGood,
                   "<CALL:4>K1AA<NOTES:10>abc <EOR>\n<CALL:4>K2BB<eor>\n",
                   0,
                   {"LOG.adi:2:13: error: record 1: NOTES: the length 10 takes in the record end "
                    "<EOR>: two QSOs may have run together (set aside)"}},
        RepairCase{"ALengthIntoTheNextTagInFieldsWithNoEorAtTheEnd",
                   kGood + "<CALL:4>K1AB<FREQ:9>14.07<MODE:2>CW\n",
                   kGood,
                   "<CALL:4>K1AB<FREQ:9>14.07<MODE:2>CW\n",
                   0,
                   {"LOG.adi:3:1: error: record 2: the log ends after these fields without an "
                    "<eor> (set aside)"}},
        RepairCase{"NoFieldsAfterTheLastRecordStayInTheFile",
                   "<CALL:x>K1AB<eor>\n" + kGood + "\n<APP_LoTW_EOF>\n",
                   kGood + "\n<APP_LoTW_EOF>\n",
                   "<CALL:x>K1AB<eor>\n",
                   0,
                   {"LOG.adi:2:1: error: record 1: CALL: the length in <CALL:x> is not a "
                    "number (set aside)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A log without a header: its first record is mended and set aside like any other.
TEST(RepairTest, ALogWithoutAHeader) {
    ScopedTempDir dir;
    const std::string first = "<CALL:4 K1AB <QTH:4>K\xC3\xB6ln<eor>\n";
    const std::string second = "<QTH:4>K\xC3\xB6ln<eor>\n";
    writeFile(dir.file("LOG.adi"), first + second);
    DivisionOptions options;
    options.repair = true;
    RecordingHost host;
    EXPECT_EQ(DivisionRun(64).run(dir.file("LOG.adi"), options, host).files, 1);
    EXPECT_EQ(readFile(dir.file("LOG_1.adi")), "<QTH:5>K\xC3\xB6ln<eor>\n");
    EXPECT_EQ(readFile(dir.file("LOG_rejected.adi")), first);
    EXPECT_EQ(host.repair.mendedLengths, 1);
}

// -C counts the mended bytes, and --by reads the mended values: a length of 5 for ten bytes of
// "ä" makes each record a byte longer, which the limit no longer takes twice; Köln counted in
// characters groups as KÖLN's bytes, not as a value cut inside its "ö".
TEST(RepairLimitsTest, TheLimitsAndGroupsSeeTheMendedRecords) {
    ScopedTempDir dir;
    const std::string record =
        "<QTH:4>K\xC3\xB6ln <COMMENT:5>\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4<eor>\n";
    writeFile(dir.file("LOG.adi"), kHead + record + record);
    DivisionOptions options;
    options.limits.records = 0;
    options.limits.bytes = static_cast<std::int64_t>(kHead.size() + 2 * record.size());
    RecordingHost plain;
    EXPECT_EQ(DivisionRun(64).run(dir.file("LOG.adi"), options, plain).files, 1);
    options.repair = true;
    RecordingHost mended;
    EXPECT_EQ(DivisionRun(64).run(dir.file("LOG.adi"), options, mended).files, 2);
    EXPECT_EQ(mended.repair.mendedLengths, 4);

    options.limits.bytes = 0;
    options.groupBy = "qth";
    RecordingHost grouped;
    EXPECT_EQ(DivisionRun(64).run(dir.file("LOG.adi"), options, grouped).files, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("LOG_K--LN_1.adi")));
}

// A log built from known records (see RepairModel.h): --repair gives back the known records in
// order, and the broken ones, as written, set aside.
TEST(RepairPropertyTest, GivesBackTheKnownRecords) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        const model::RepairLog log = model::repairLog(
            [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); });
        if (log.kept.empty()) continue;
        ScopedTempDir dir;
        writeFile(dir.file("LOG.adi"), kHead + log.written);
        DivisionOptions options;
        options.limits.records = 0;
        options.repair = true;
        RecordingHost host;
        ASSERT_EQ(DivisionRun(8 + random() % 64).run(dir.file("LOG.adi"), options, host).files, 1);
        EXPECT_EQ(readFile(dir.file("LOG_1.adi")), kHead + log.kept);
        if (log.setAside > 0) {
            EXPECT_EQ(readFile(dir.file("LOG_rejected.adi")), kHead + log.rejected);
        }
        EXPECT_EQ(host.repair.setAside, log.setAside);
        EXPECT_EQ(host.repair.mendedLengths, log.wrongLengths);
        const CheckSummary checked = LogCheck::run(dir.file("LOG.adi"), [](const Finding&) {});
        EXPECT_EQ(checked.mendable, log.wrongLengths);
        EXPECT_EQ(checked.setAside, log.setAside);
    }
}

// The real logs: the ADIF group's test file has four lengths that count CR LF, the GBK log
// 836 comments counted in characters (one more in a record set aside) and two FREQ fields no
// reading explains. Mended, both check without errors and without a length that counts
// characters; every other log comes out as a run without --repair makes it.
TEST(RepairSamplesTest, RealLogs) {
    const std::vector<std::filesystem::path> logs = test::samples(SPLINTRA_SAMPLES_DIR);
    if (logs.empty()) GTEST_SKIP() << "no samples in " << SPLINTRA_SAMPLES_DIR;
    struct Expected {
        std::int64_t mended, mendedRecords;
        std::vector<int> setAside;  // their record numbers
    };
    const std::map<std::string, Expected> expected{
        {"ADIF_316_test_QSOs_2025_08_27.adi", {4, 4, {}}},
        {"wsjtx-gbk-BG6VBM.adi", {836, 836, {425, 426}}},
    };
    for (const auto& log : logs) {
        const std::string name = log.filename().string();
        SCOPED_TRACE(name);
        ScopedTempDir plain, mended;
        for (const ScopedTempDir* dir : {&plain, &mended})
            std::filesystem::copy_file(log, dir->file(name));
        DivisionOptions options;
        options.limits.records = 500;
        RecordingHost plainHost;
        DivisionRun().run(plain.file(name), options, plainHost);
        options.repair = true;
        // The check of the log says what the mending then does: one count.
        const CheckSummary before = LogCheck::run(mended.file(name), [](const Finding&) {});
        RecordingHost host;
        const std::int64_t files = DivisionRun().run(mended.file(name), options, host).files;
        EXPECT_EQ(before.mendable, host.repair.mendedLengths);
        EXPECT_EQ(before.setAside, host.repair.setAside);
        const auto it = expected.find(name);
        if (it == expected.end()) {
            EXPECT_EQ(host.repair.mendedLengths, 0);
            EXPECT_EQ(host.repair.setAside, 0);
            EXPECT_EQ(files, plainHost.files);
            for (std::int64_t k = 1; k <= files; ++k) {
                const std::string part =
                    log.stem().string() + "_" + std::to_string(k) + log.extension().string();
                EXPECT_EQ(readFile(mended.file(part)), readFile(plain.file(part))) << part;
            }
            continue;
        }
        EXPECT_EQ(host.repair.mendedLengths, it->second.mended);
        EXPECT_EQ(host.repair.mendedRecords, it->second.mendedRecords);
        ASSERT_EQ(host.setAside.size(), it->second.setAside.size());
        for (std::size_t k = 0; k < host.setAside.size(); ++k)
            EXPECT_NE(host.setAside[k].find(": error: record " +
                                            std::to_string(it->second.setAside[k]) + ": "),
                      std::string::npos)
                << host.setAside[k];
        for (std::int64_t k = 1; k <= files; ++k) {
            const std::string part = mended.file(log.stem().string() + "_" + std::to_string(k) +
                                                 log.extension().string());
            const CheckSummary summary = LogCheck::run(part, [](const Finding&) {});
            EXPECT_EQ(summary.errors, 0) << part;
            EXPECT_EQ(
                summary.perKind[static_cast<std::size_t>(FindingKind::LengthCountsCharacters)], 0)
                << part;
            EXPECT_EQ(summary.mendable, 0) << part;
        }
    }
}

}  // namespace
}  // namespace splintra

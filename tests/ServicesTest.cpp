// --for and --since: the files each service takes, the QSOs set aside, and the bytes kept. The
// expected files are written from the services' published rules, a field at a time.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "Division.h"
#include "LogCheck.h"
#include "PotaModel.h"
#include "TestSupport.h"

namespace splintra {
namespace {

using test::readFile;
using test::RecordingHost;
using test::ScopedTempDir;
using test::writeFile;

// The logs that these tests write start with these seven bytes, so the tables hold records alone
// and a test puts this in front of both the input and the expected output. A file that lost or
// doubled its header then fails the same comparison as one with a wrong record.
const std::string kHead = "h<eoh>\n";

// A field as ADIF writes it: its length is its value's bytes.
std::string f(const std::string& name, const std::string& value) {
    // The size counts bytes, not characters, and leaves out the blank put after the value:
    // f("CALL", "K1ABC") gives "<CALL:5>K1ABC ". An empty value still makes a field, of length 0,
    // which the refusal cases use for a QSO with an empty station call.
    return "<" + name + ":" + std::to_string(value.size()) + ">" + value + " ";
}

// A QSO that every service takes, but for the parks and whatever `more` adds.
std::string qso(const std::string& call, const std::string& more,
                const std::string& station = "W1AW", const std::string& day = "20240601") {
    // `more` goes in last, just before the end of the record, so a case can add parks or a state
    // without moving the other fields. The order matters because the files are compared byte for
    // byte.
    return f("STATION_CALLSIGN", station) + f("CALL", call) + f("QSO_DATE", day) +
           f("TIME_ON", "1200") + f("BAND", "20m") + f("MODE", "SSB") + more + "<eor>\n";
}

// One row of the table: a log, the service it is divided for, and what must come of it. The test
// puts the header in front of `records`, `files` and `rejected` itself, so a row must not hold it.
struct ServiceCase {
    const char* name;
    Service service;
    std::string since;  // --since; none when empty
    std::string records;
    // Its size is also the number of files the run must report. The file of rejected QSOs is not
    // counted there and must not be listed here.
    std::map<std::string, std::string> files;  // name: bytes after the header
    // Empty means more than "not compared": the folder is then expected to hold no such file, so a
    // QSO wrongly refused fails the row.
    std::string rejected;                      // LOG_rejected.adi after the header
    // These stand in the order in which the QSOs are set aside, one for each of them. The test
    // adds " (set aside)" and compares the ends alone, so the start of a told line, before "record
    // N", is left unchecked.
    std::vector<std::string> told;             // the end of each line of a QSO set aside
    // Each must be present word for word, but others may be there too. An empty list therefore
    // does not say that the run gives no warnings; several rows with few QSOs leave it empty.
    std::vector<std::string> warnings;         // among the warnings
};

// GoogleTest finds this by the argument's type and prints the row's name in its messages, where it
// would otherwise dump the bytes of the struct. It has to stay in the same namespace as
// ServiceCase to be found.
void PrintTo(const ServiceCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture keeps no state: the row comes from GetParam(), and the test body makes its own
// folder, options and host for each run.
class ServiceTableTest : public testing::TestWithParam<ServiceCase> {};

// Each log divided for its service, in blocks of 8 bytes and of 64 KiB: exactly the files the
// service takes, each starting with the header, and the QSOs it refuses set aside as they were.
TEST_P(ServiceTableTest, MakesTheServicesFiles) {
    const ServiceCase& c = GetParam();
    // Blocks of 8 bytes are shorter than a tag such as <STATION_CALLSIGN:4>, so tags and values
    // run across block ends; 64 KiB holds any log of this table whole. Both must give the same
    // files, which shows that the result does not hang on where a block ends.
    for (std::size_t blockSize : {std::size_t{8}, std::size_t{64} << 10}) {
        SCOPED_TRACE(testing::Message() << "blocks of " << blockSize);
        // The folder is made anew for each block size. With a shared one, files left by the first
        // run would be in the listing of the second and could hide a file that it failed to write.
        ScopedTempDir dir;
        writeFile(dir.file("LOG.adi"), kHead + c.records);
        DivisionOptions options;
        options.service = c.service;
        // With an empty string the option stays unset, so the row runs without a date limit and
        // Since::parse never sees an empty text.
        if (!c.since.empty()) options.since = Since::parse(c.since);
        RecordingHost host;
        const RunResult result = DivisionRun(blockSize).run(dir.file("LOG.adi"), options, host);
        // A refused run would make the checks below fail one after the other for the same cause,
        // so the test stops here. The message reads refusals[0] just when the check fails, and
        // then there is at least one.
        ASSERT_TRUE(host.refusals.empty()) << host.refusals[0];
        EXPECT_EQ(result.files, static_cast<std::int64_t>(c.files.size()));
        // The source is in the set from the start, since it lies in the same folder as the files
        // made from it. Each expected file is added as its bytes are compared.
        std::set<std::string> names{"LOG.adi"};
        for (const auto& [name, bytes] : c.files) {
            names.insert(name);
            EXPECT_EQ(readFile(dir.file(name)), kHead + bytes) << name;
        }
        if (!c.rejected.empty()) {
            names.insert("LOG_rejected.adi");
            EXPECT_EQ(readFile(dir.file("LOG_rejected.adi")), kHead + c.rejected);
        }
        // The whole folder is compared, so a file too many fails as surely as one missing: a
        // second part, a park's file that should not be there, or a leftover from the writing.
        EXPECT_EQ(test::listFolder(dir.path()), names);
        // This has to stop the test when the counts differ, because the loop below uses the same
        // index for both lists and would read past the end of the shorter one.
        ASSERT_EQ(host.setAside.size(), c.told.size());
        for (std::size_t k = 0; k < c.told.size(); ++k)
            EXPECT_TRUE(host.setAside[k].ends_with(c.told[k] + " (set aside)")) << host.setAside[k];
        for (const std::string& warning : c.warnings)
            EXPECT_NE(std::find(host.warnings.begin(), host.warnings.end(), warning),
                      host.warnings.end())
                << warning;
        // Dividing must leave the source as it was, also when QSOs are refused or edited on their
        // way into the files.
        EXPECT_EQ(readFile(dir.file("LOG.adi")), kHead + c.records);
    }
}

// A single park, so the QSO goes into one file and its bytes need no edit: "<MY_POTA_REF:7>US-1234
// ".
const std::string kPark = f("MY_POTA_REF", "US-1234");

// In the activator n-fer, "US-1234, us-5678" has 16 bytes and each copy's value 7; the file name
// has the park in capitals while the value keeps its small letters. The hunted n-fer writes two
// copies into one file, yet its warning counts 1 QSO. For LoTW the name has five places, "_none"
// for each one missing, but a QSO with none of them goes to plain "_none". With --since 20240601
// 1200, a QSO at 1200 is kept and one at 1159 is left out. Names must be unique and hold letters,
// digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Logs, ServiceTableTest,
    testing::Values(
        ServiceCase{"PotaOneParkByteForByte",
                    Service::Pota,
                    "",
                    qso("K1ABC", kPark) + qso("K2ABC", kPark),
                    {{"W1AW@US-1234-20240601.adi", qso("K1ABC", kPark) + qso("K2ABC", kPark)}},
                    "",
                    {},
                    {"US-1234 on 2024-06-01: 2 QSOs; an activation needs 10"}},
        ServiceCase{"PotaDaysAndActivatorsApart",
                    Service::Pota,
                    "",
                    qso("K1ABC", kPark) + qso("K2ABC", kPark, "W1AW", "20240602") +
                        qso("K3ABC", kPark, "K9XY"),
                    {{"W1AW@US-1234-20240601.adi", qso("K1ABC", kPark)},
                     {"W1AW@US-1234-20240602.adi", qso("K2ABC", kPark, "W1AW", "20240602")},
                     {"K9XY@US-1234-20240601.adi", qso("K3ABC", kPark, "K9XY")}},
                    "",
                    {},
                    {}},
        // Each copy holds its park alone: the length and the value change, the name's case and
        // the type indicator stay.
        ServiceCase{"PotaActivatorNFer",
                    Service::Pota,
                    "",
                    qso("K1ABC", "<MY_SIG:4>pota <my_sig_info:16:S>US-1234, us-5678 "),
                    {{"W1AW@US-1234-20240601.adi",
                      qso("K1ABC", "<MY_SIG:4>pota <my_sig_info:7:S>US-1234 ")},
                     {"W1AW@US-5678-20240601.adi",
                      qso("K1ABC", "<MY_SIG:4>pota <my_sig_info:7:S>us-5678 ")}},
                    "",
                    {},
                    {}},
        ServiceCase{
            "PotaHuntedNFerOncePerHuntedPark",
            Service::Pota,
            "",
            qso("K1ABC", kPark + f("POTA_REF", "US-0001,US-0002")),
            {{"W1AW@US-1234-20240601.adi", qso("K1ABC", kPark + f("POTA_REF", "US-0001")) +
                                               qso("K1ABC", kPark + f("POTA_REF", "US-0002"))}},
            "",
            {},
            {"US-1234 on 2024-06-01: 1 QSO; an activation needs 10"}},
        ServiceCase{"PotaBothListFieldsEdited",
                    Service::Pota,
                    "",
                    qso("K1ABC", f("MY_SIG", "POTA") + f("MY_SIG_INFO", "US-1234,US-5678") +
                                     f("MY_POTA_REF", "US-1234,US-5678")),
                    {{"W1AW@US-1234-20240601.adi",
                      qso("K1ABC", f("MY_SIG", "POTA") + f("MY_SIG_INFO", "US-1234") +
                                       f("MY_POTA_REF", "US-1234"))},
                     {"W1AW@US-5678-20240601.adi",
                      qso("K1ABC", f("MY_SIG", "POTA") + f("MY_SIG_INFO", "US-5678") +
                                       f("MY_POTA_REF", "US-5678"))}},
                    "",
                    {},
                    {}},
        ServiceCase{"PotaLocationAfterTheDateAndSlashAsDash",
                    Service::Pota,
                    "",
                    qso("K1ABC", f("MY_POTA_REF", "US-4239@US-MI"), "w8msc/p", "20181231"),
                    {{"W8MSC-P@US-4239-20181231-US-MI.adi",
                      qso("K1ABC", f("MY_POTA_REF", "US-4239@US-MI"), "w8msc/p", "20181231")}},
                    "",
                    {},
                    {}},
        ServiceCase{"PotaOperatorWithoutStationCall",
                    Service::Pota,
                    "",
                    f("OPERATOR", "N0OP") + f("CALL", "K1ABC") + f("QSO_DATE", "20240601") +
                        f("TIME_ON", "1200") + f("BAND", "20m") + f("SUBMODE", "FT4") + kPark +
                        "<eor>\n",
                    {{"N0OP@US-1234-20240601.adi", f("OPERATOR", "N0OP") + f("CALL", "K1ABC") +
                                                       f("QSO_DATE", "20240601") +
                                                       f("TIME_ON", "1200") + f("BAND", "20m") +
                                                       f("SUBMODE", "FT4") + kPark + "<eor>\n"}},
                    "",
                    {},
                    {}},
        ServiceCase{"PotaQsoWithoutParkInNoFile",
                    Service::Pota,
                    "",
                    qso("K1ABC", kPark) + qso("K2ABC", "") + qso("K3ABC", f("SIG_INFO", "US-1")),
                    {{"W1AW@US-1234-20240601.adi", qso("K1ABC", kPark)}},
                    "",
                    {},
                    {"2 QSOs have no park of their own and are in no file"}},
        ServiceCase{
            "PotaRefusals",
            Service::Pota,
            "",
            qso("K1ABC", kPark) + qso("K2ABC", kPark, "") + qso("K3ABC", kPark, "W1AW#") +
                qso("K4A.B", kPark) + qso("K5ABC", kPark, "W1AW", "20991231") +
                qso("K6ABC", f("MY_POTA_REF", "US-12")) +
                qso("K7ABC", f("MY_POTA_REF", "US-1234,,US-5678")) +
                qso("K8ABC", f("MY_POTA_REF", "US-1234,us-1234")) + f("STATION_CALLSIGN", "W1AW") +
                f("CALL", "K9ABC") + f("QSO_DATE", "20240601") + f("BAND", "20m") +
                f("MODE", "SSB") + kPark + "<eor>\n" + f("STATION_CALLSIGN", "W1AW") +
                f("CALL", "K0ABC") + f("QSO_DATE", "20240601") + f("TIME_ON", "1200") +
                f("BAND", "20m") + kPark + "<eor>\n",
            {{"W1AW@US-1234-20240601.adi", qso("K1ABC", kPark)}},
            qso("K2ABC", kPark, "") + qso("K3ABC", kPark, "W1AW#") + qso("K4A.B", kPark) +
                qso("K5ABC", kPark, "W1AW", "20991231") + qso("K6ABC", f("MY_POTA_REF", "US-12")) +
                qso("K7ABC", f("MY_POTA_REF", "US-1234,,US-5678")) +
                qso("K8ABC", f("MY_POTA_REF", "US-1234,us-1234")) + f("STATION_CALLSIGN", "W1AW") +
                f("CALL", "K9ABC") + f("QSO_DATE", "20240601") + f("BAND", "20m") +
                f("MODE", "SSB") + kPark + "<eor>\n" + f("STATION_CALLSIGN", "W1AW") +
                f("CALL", "K0ABC") + f("QSO_DATE", "20240601") + f("TIME_ON", "1200") +
                f("BAND", "20m") + kPark + "<eor>\n",
            {"record 2: no activator call: POTA needs STATION_CALLSIGN or OPERATOR",
             "record 3: STATION_CALLSIGN: the call W1AW# holds characters other than A-Z, 0-9 "
             "and /",
             "record 4: CALL: the call K4A.B holds characters other than A-Z, 0-9 and /",
             "record 5: QSO_DATE: the date 20991231 is after today (UTC)",
             "record 6: MY_POTA_REF: the park US-12 is not of the form XXXX-NNNNN[@LOC]",
             "record 7: MY_POTA_REF: an empty park in the list \"US-1234,,US-5678\"",
             "record 8: MY_POTA_REF: the list names US-1234 twice",
             "record 9: no TIME_ON: POTA needs CALL, QSO_DATE, TIME_ON and BAND",
             "record 10: neither MODE nor SUBMODE: POTA needs one of them"},
            {}},
        ServiceCase{"WwffNamesAndNFer",
                    Service::Wwff,
                    "",
                    qso("K1ABC", f("MY_SIG", "WWFF") + f("MY_SIG_INFO", "GFF-0354,gff-0001"),
                        "M0YMA/P", "20191209"),
                    {{"M0YMA-P @ GFF-0354 20191209.adi",
                      qso("K1ABC", f("MY_SIG", "WWFF") + f("MY_SIG_INFO", "GFF-0354"), "M0YMA/P",
                          "20191209")},
                     {"M0YMA-P @ GFF-0001 20191209.adi",
                      qso("K1ABC", f("MY_SIG", "WWFF") + f("MY_SIG_INFO", "gff-0001"), "M0YMA/P",
                          "20191209")}},
                    "",
                    {},
                    {"GFF-0354 on 2019-12-09: 1 QSO; an activation needs 10"}},
        ServiceCase{
            "WwffNeedsModeNotTime",
            Service::Wwff,
            "",
            f("STATION_CALLSIGN", "M0YMA") + f("CALL", "K1ABC") + f("QSO_DATE", "20191209") +
                f("BAND", "20m") + f("MODE", "CW") + f("MY_WWFF_REF", "GFF-0354") + "<eor>\n" +
                f("STATION_CALLSIGN", "M0YMA") + f("CALL", "K2ABC") + f("QSO_DATE", "20191209") +
                f("TIME_ON", "1200") + f("BAND", "20m") + f("SUBMODE", "FT4") +
                f("MY_WWFF_REF", "GFF-0354") + "<eor>\n" +
                qso("K3ABC", f("MY_WWFF_REF", "G-0354"), "M0YMA"),
            {{"M0YMA @ GFF-0354 20191209.adi",
              f("STATION_CALLSIGN", "M0YMA") + f("CALL", "K1ABC") + f("QSO_DATE", "20191209") +
                  f("BAND", "20m") + f("MODE", "CW") + f("MY_WWFF_REF", "GFF-0354") + "<eor>\n"}},
            f("STATION_CALLSIGN", "M0YMA") + f("CALL", "K2ABC") + f("QSO_DATE", "20191209") +
                f("TIME_ON", "1200") + f("BAND", "20m") + f("SUBMODE", "FT4") +
                f("MY_WWFF_REF", "GFF-0354") + "<eor>\n" +
                qso("K3ABC", f("MY_WWFF_REF", "G-0354"), "M0YMA"),
            {"record 2: no MODE: WWFF needs CALL, BAND, MODE and QSO_DATE",
             "record 3: MY_WWFF_REF: the reference G-0354 is not of the form XXFF-NNNN"},
            {}},
        ServiceCase{"LotwByStationAndLocation",
                    Service::Lotw,
                    "",
                    qso("K1ABC", f("MY_STATE", "CT")) + qso("K2ABC", f("MY_STATE", "MA")) +
                        qso("K3ABC", f("MY_STATE", "CT")) + qso("K4ABC", "", "W1AW/P") +
                        f("CALL", "K5ABC") + f("QSO_DATE", "20240601") + f("TIME_ON", "1200") +
                        f("MODE", "SSB") + "<eor>\n" + qso("K6ABC", f("PROP_MODE", "SAT")) +
                        f("CALL", "K7ABC") + f("QSO_DATE", "20240601") + f("TIME_ON", "1200") +
                        f("FREQ", "14.2") + f("MODE", "SSB") + "<eor>\n",
                    {{"LOG_W1AW-_none-_none-CT-_none_1.adi",
                      qso("K1ABC", f("MY_STATE", "CT")) + qso("K3ABC", f("MY_STATE", "CT"))},
                     {"LOG_W1AW-_none-_none-MA-_none_1.adi", qso("K2ABC", f("MY_STATE", "MA"))},
                     {"LOG_W1AW-P-_none-_none-_none-_none_1.adi", qso("K4ABC", "", "W1AW/P")},
                     {"LOG__none_1.adi", f("CALL", "K7ABC") + f("QSO_DATE", "20240601") +
                                             f("TIME_ON", "1200") + f("FREQ", "14.2") +
                                             f("MODE", "SSB") + "<eor>\n"}},
                    f("CALL", "K5ABC") + f("QSO_DATE", "20240601") + f("TIME_ON", "1200") +
                        f("MODE", "SSB") + "<eor>\n" + qso("K6ABC", f("PROP_MODE", "SAT")),
                    {"record 5: neither BAND nor FREQ: LoTW needs one of them",
                     "record 6: PROP_MODE: SAT without a SAT_NAME, which LoTW needs"},
                    {}},
        ServiceCase{"QrzByStationCall",
                    Service::Qrz,
                    "",
                    qso("K1ABC", "") + qso("K2ABC", "", "W1AW/M") + qso("K3ABC", ""),
                    {{"LOG_W1AW_1.adi", qso("K1ABC", "") + qso("K3ABC", "")},
                     {"LOG_W1AW-M_1.adi", qso("K2ABC", "", "W1AW/M")}},
                    "",
                    {},
                    {}},
        ServiceCase{"SinceADay",
                    Service::None,
                    "2024-06-02",
                    qso("K1ABC", "", "W1AW", "20240601") + qso("K2ABC", "", "W1AW", "20240602") +
                        qso("K3ABC", "", "W1AW", "2024"),
                    {{"LOG_1.adi", qso("K2ABC", "", "W1AW", "20240602")}},
                    qso("K3ABC", "", "W1AW", "2024"),
                    {"record 3: QSO_DATE: no date YYYYMMDD to hold against --since 2024-06-02"},
                    {"1 QSO is before the --since date and in no file"}},
        ServiceCase{"SinceAMinuteWithAService",
                    Service::Pota,
                    "20240601 1200",
                    qso("K1ABC", kPark) + qso("K2ABC", kPark, "W1AW", "20240531") +
                        f("STATION_CALLSIGN", "W1AW") + f("CALL", "K3ABC") +
                        f("QSO_DATE", "20240601") + f("TIME_ON", "1159") + f("BAND", "20m") +
                        f("MODE", "SSB") + kPark + "<eor>\n",
                    {{"W1AW@US-1234-20240601.adi", qso("K1ABC", kPark)}},
                    "",
                    {},
                    {"2 QSOs are before the --since date and in no file"}}),
    [](const testing::TestParamInfo<ServiceCase>& info) { return std::string(info.param.name); });

// More park days than files open at once: the days past those are written afterwards, in a
// pass of their own, with the n-fers' edits.
TEST(ServicesTest, ManyParkDaysWrittenAfterwardsKeepTheirEdits) {
    // Two stations with 30 days each and two parks a day make 60 QSOs and 120 files. The test
    // reaches the later pass only while that is more than the files open at once, so a change to
    // that limit may call for more days here.
    ScopedTempDir dir;
    std::string log = kHead;
    std::map<std::string, std::string> expected;
    for (int day = 1; day <= 60; ++day) {
        // Runs through 1 to 30 twice: day 30 gives 30, day 31 gives 1 again and day 60 gives 30.
        // The dates so stay within June, and the change of station after day 30 keeps the second
        // round's files apart from the first's.
        const int of = (day - 1) % 30 + 1;
        const std::string date = "202406" + std::string(of < 10 ? "0" : "") + std::to_string(of);
        const std::string station = day <= 30 ? "W1AW" : "K9XY";
        // The list has a blank after its comma, so neither copy can be the record as it stands:
        // the value shrinks from 16 bytes to 7, and its length with it. A pass that copied the
        // source's bytes unedited would fail the comparison.
        log += qso("K1ABC", f("MY_POTA_REF", "US-1234, US-5678"), station, date);
        // Each pair of station and date comes once, so every expected file holds a single record.
        // With += the map would also take several QSOs for the same day, in log order.
        expected[station + "@US-1234-" + date + ".adi"] +=
            qso("K1ABC", f("MY_POTA_REF", "US-1234"), station, date);
        expected[station + "@US-5678-" + date + ".adi"] +=
            qso("K1ABC", f("MY_POTA_REF", "US-5678"), station, date);
    }
    writeFile(dir.file("LOG.adi"), log);
    DivisionOptions options;
    options.service = Service::Pota;
    RecordingHost host;
    // Small blocks make the records, each longer than 64 bytes, span several reads. The count must
    // hold the files of both passes, 120 in all.
    EXPECT_EQ(DivisionRun(64).run(dir.file("LOG.adi"), options, host).files,
              static_cast<std::int64_t>(expected.size()));
    // Every file is read back, those written at once and those written later alike, because the
    // test cannot tell from outside which pass made which.
    for (const auto& [name, bytes] : expected)
        EXPECT_EQ(readFile(dir.file(name)), kHead + bytes) << name;
}

// Logs of n-fers and hunted n-fers, chosen at random: the files are the model's, byte for byte.
TEST(ServicesTest, PotaFilesAreTheModels) {
    // The seed is fixed, so a failure comes back when the test is run again with the same standard
    // library.
    std::mt19937 random(20240601);
    for (int round = 0; round < 200; ++round) {
        // The model draws its choices through this function, which gives a number from 0 to n - 1
        // and so needs n to be at least 1. It holds the generator by reference: a copy would start
        // from the same state in each round and give the same log 200 times.
        const model::PotaLog expected = model::potaLog(
            [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); });
        // Puts the round's whole log into the message of a failure, so the case can be made into a
        // row of the table above without running the generator again.
        SCOPED_TRACE(expected.written);
        ScopedTempDir dir;
        writeFile(dir.file("LOG.adi"), kHead + expected.written);
        DivisionOptions options;
        options.service = Service::Pota;
        RecordingHost host;
        // Even rounds read in blocks of 16 bytes and odd ones in blocks of 4096, so random logs
        // meet both many block ends and few.
        const std::int64_t files =
            DivisionRun(round % 2 == 0 ? 16 : 4096).run(dir.file("LOG.adi"), options, host).files;
        EXPECT_EQ(files, static_cast<std::int64_t>(expected.files.size()));
        std::set<std::string> names{"LOG.adi"};
        for (const auto& [name, bytes] : expected.files) {
            names.insert(name);
            EXPECT_EQ(readFile(dir.file(name)), kHead + bytes) << name;
        }
        // The set has no rejected file in it, so a QSO set aside by the run fails the round even
        // when the files compared above are right.
        EXPECT_EQ(test::listFolder(dir.path()), names);
        // The checks above do not stop the test by themselves. This leaves after the first bad
        // round, whose log has been shown, and spares the output of up to 199 more.
        if (HasFailure()) return;
    }
}

// A service's caps hold unless limits are given.
TEST(ServicesTest, CapsHoldUnlessLimitsAreGiven) {
    // 1001 QSOs with calls from K0AB to K1000AB, alike in all other fields and of one station, so
    // that the number of files comes from the limits and not from a grouping.
    std::string log = kHead;
    for (int k = 0; k < 1001; ++k) log += qso("K" + std::to_string(k) + "AB", "");
    for (const bool given : {false, true}) {
        ScopedTempDir dir;
        writeFile(dir.file("LOG.adi"), log);
        DivisionOptions options;
        options.service = Service::Eqsl;
        // The limits and the mark that they were given are set together. Without them the options
        // carry just the service, and the run has to fall back on the service's own cap.
        if (given) {
            options.limits = {500, 0};
            options.limitsGiven = true;
        }
        RecordingHost host;
        // With a limit of 500 records, 1001 make files of 500, 500 and 1, so 3. Without one the
        // service's cap splits the log in 2, which also shows that the cap is in force at all,
        // since an uncapped log would make 1 file.
        EXPECT_EQ(DivisionRun().run(dir.file("LOG.adi"), options, host).files, given ? 3 : 2);
    }
}

// --repair mends the lengths first; the service's rules then judge the mended QSO.
TEST(ServicesTest, RepairMendsBeforeTheRulesApply) {
    ScopedTempDir dir;
    // The name has four characters but five bytes, as the o with its two dots takes two in UTF-8.
    // Read by bytes, a length of 4 ends before the "g", which is the kind of length that --repair
    // mends.
    const std::string name = "<NAME:4>J\xC3\xB6rg ";
    writeFile(dir.file("LOG.adi"),
              kHead + qso("K1ABC", name + f("MY_POTA_REF", "US-1234,US-5678")));
    DivisionOptions options;
    options.service = Service::Pota;
    options.repair = true;
    RecordingHost host;
    // Two files for the two parks: the mended QSO is still taken as an n-fer and is not set aside
    // for its wrong length.
    EXPECT_EQ(DivisionRun(8).run(dir.file("LOG.adi"), options, host).files, 2);
    const std::string mended = "<NAME:5>J\xC3\xB6rg ";
    // Both edits meet in one record here: the length of NAME grows from 4 to 5 and the list of
    // parks shrinks to one. The second file needs the same mend, so it must not be lost after the
    // first copy.
    EXPECT_EQ(readFile(dir.file("W1AW@US-1234-20240601.adi")),
              kHead + qso("K1ABC", mended + f("MY_POTA_REF", "US-1234")));
    EXPECT_EQ(readFile(dir.file("W1AW@US-5678-20240601.adi")),
              kHead + qso("K1ABC", mended + f("MY_POTA_REF", "US-5678")));
    // Lengths are counted as they stand in the log, not as they are written: the QSO goes into two
    // files, but the count is 1.
    EXPECT_EQ(host.repair.mendedLengths, 1);
}

// A log of which no QSO goes into a file says why, and writes nothing.
TEST(ServicesTest, NoQsoLeftSaysWhy) {
    ScopedTempDir dir;
    // Each QSO is left out for another reason. The second has no park and is too old as well, yet
    // it is counted once, under the date, so --since is judged before the parks. The third has a
    // park but a call with a character that POTA does not take.
    writeFile(dir.file("LOG.adi"), kHead + qso("K1ABC", "") + qso("K2ABC", "", "W1AW", "20200101") +
                                       qso("K3ABC", kPark, "W1A#"));
    DivisionOptions options;
    options.service = Service::Pota;
    options.since = Since::parse("2024-01-01");
    RecordingHost host;
    EXPECT_EQ(DivisionRun().run(dir.file("LOG.adi"), options, host).files, 0);
    // One refusal gathers all the reasons with their counts, in this order. The vector is compared
    // whole, so a second refusal would fail the test too.
    EXPECT_EQ(host.refusals, std::vector<std::string>{
                                 "No QSO goes into a file: 1 QSO has no park of its own, 1 QSO is "
                                 "before the --since date, 1 QSO is refused"});
    // There is no LOG_rejected.adi either, although one QSO was refused: when no file is made, the
    // rejected ones are not written on their own.
    EXPECT_EQ(test::listFolder(dir.path()), std::set<std::string>{"LOG.adi"});
}

// A log named as a park's day, in the folder its files go to, could be replaced by one.
TEST(ServicesTest, ASourceNamedAsAParkDayIsNeverReplaced) {
    ScopedTempDir dir;
    const std::string log = kHead + qso("K1ABC", kPark);
    // The source has exactly the name that its one QSO leads to: station W1AW, park US-1234, day
    // 20240601. Writing that file would destroy the log while it is being read.
    writeFile(dir.file("W1AW@US-1234-20240601.adi"), log);
    DivisionOptions options;
    options.service = Service::Pota;
    RecordingHost host;
    EXPECT_EQ(DivisionRun().run(dir.file("W1AW@US-1234-20240601.adi"), options, host).files, 0);
    // The run must refuse once, in whatever words, as the text is not compared. The check of the
    // bytes below is the one that shows the log survived.
    ASSERT_EQ(host.refusals.size(), 1u);
    EXPECT_EQ(readFile(dir.file("W1AW@US-1234-20240601.adi")), log);
}

}  // namespace
}  // namespace splintra

namespace splintra {
namespace {

// One row for --check: a log, a service and the findings expected of it, in the order in which the
// check reports them.
struct CheckCase {
    const char* name;
    Service service;
    std::string records;
    // Each text starts with "error" or "warning" before the record, as the test builds it from the
    // finding. The order counts, since the lists are compared whole; an empty list means that the
    // service has nothing to say.
    std::vector<std::string> found;  // each finding: "record R: words", errors and warnings
};

class ServiceCheckTest : public testing::TestWithParam<CheckCase> {};

// --check --for: the service's refusals are errors; a short park day and two QSOs the service
// takes for one are warnings. Only the service's findings are compared.
TEST_P(ServiceCheckTest, TellsWhatTheServiceWouldRefuseOrMerge) {
    const CheckCase& c = GetParam();
    ScopedTempDir dir;
    writeFile(dir.file("LOG.adi"), kHead + c.records);
    std::vector<std::string> found;
    LogCheck::run(
        dir.file("LOG.adi"),
        [&](const Finding& finding) {
            // Other kinds of findings are dropped here, so rows can use records that the general
            // checks may remark on, and a new general check does not break this table.
            if (finding.kind != FindingKind::ServiceRefuses &&
                finding.kind != FindingKind::ShortActivation &&
                finding.kind != FindingKind::ServiceSameQso)
                return;
            // Puts a finding into one line, such as "error: record 2: MY_POTA_REF: the park US-12
            // is not ...". Findings about a whole park day or a pair of QSOs have no field, and
            // then the name and its colon are left out.
            found.push_back(std::string(finding.isError() ? "error" : "warning") + ": record " +
                            std::to_string(finding.record) + ": " +
                            (finding.field.empty() ? "" : finding.field + ": ") + finding.text);
        },
        nullptr, c.service, std::nullopt, 16);
    EXPECT_EQ(found, c.found);
}

// A QSO without station call or park, for the cases where just call, time and band decide whether
// two QSOs are taken for one. Date and mode are the same in all of them.
std::string at(const std::string& call, const std::string& time, const std::string& band = "20m") {
    return f("CALL", call) + f("QSO_DATE", "20240601") + f("TIME_ON", time) + f("BAND", band) +
           f("MODE", "SSB") + "<eor>\n";
}

// For QRZ, 1200 and 1230 are 30 minutes apart and still match; 1301 is 31 minutes after record 2
// and does not, and 1305 is on another band. For Club Log, 1200 to 1216 is 16 minutes and passes,
// while 1216 to 1231 is 15 and matches, so both limits include their last minute. In the POTA row
// the refusal comes first although it is about record 2: the short days are reported after the
// records, each under the first record of that day.
INSTANTIATE_TEST_SUITE_P(
    Logs, ServiceCheckTest,
    testing::Values(
        CheckCase{"PotaRefusalAndShortDays",
                  Service::Pota,
                  qso("K1ABC", f("MY_POTA_REF", "US-1234,US-5678")) +
                      qso("K2ABC", f("MY_POTA_REF", "US-12")),
                  {"error: record 2: MY_POTA_REF: the park US-12 is not of the form "
                   "XXXX-NNNNN[@LOC]",
                   "warning: record 1: US-1234 on 2024-06-01: 1 QSO; an activation needs 10",
                   "warning: record 1: US-5678 on 2024-06-01: 1 QSO; an activation needs 10"}},
        CheckCase{"QrzWithinThirtyMinutesInAnyLetterCase",
                  Service::Qrz,
                  at("K1ABC", "1200") + at("k1abc", "1230") + at("K1ABC", "1301") +
                      at("K1ABC", "1305", "40m"),
                  {"warning: record 2: the same CALL, BAND and MODE as record 1, 30 minutes "
                   "apart: QRZ takes them for one QSO"}},
        CheckCase{"ClubLogWithinFifteen",
                  Service::ClubLog,
                  at("K1ABC", "1200") + at("K1ABC", "1216") + at("K1ABC", "1231"),
                  {"warning: record 3: the same CALL, BAND and MODE as record 2, 15 minutes "
                   "apart: Club Log takes them for one QSO"}},
        CheckCase{
            "EqslMatchesNothing", Service::Eqsl, at("K1ABC", "1200") + at("K1ABC", "1201"), {}}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace splintra

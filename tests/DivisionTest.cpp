#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fstream>
#include <functional>
#include <limits>
#include <utility>

#include "Division.h"
#include "Errors.h"
#include "LogModel.h"
#include "PosixSupport.h"
#include "TestSupport.h"

namespace splintra {
namespace {

using test::inPrivateMounts;
using test::readFile;
using test::RecordingHost;
using test::ScopedTempDir;
using test::writeFile;

const std::string kHeader = "Test log\r\n<ADIF_VER:5>3.1.4\r\n<EOH>\r\n";

std::string records(int count, const std::string& lineEnd = "\r\n", int first = 1) {
    return test::callRecords(count, lineEnd, first);
}

/// A source in a fresh folder, divided by a run with a small buffer.
class DivisionTest : public testing::Test {
  protected:
    std::int64_t divide(const std::string& content, std::int64_t n,
                        const std::string& name = "CONTEST.ADI") {
        source = dir.file(name);
        writeFile(source, content);
        host = RecordingHost();
        return run.run(source, n, host).files;
    }
    std::string output(int number, const std::string& name = "CONTEST",
                       const std::string& ext = ".adi") {
        return readFile(dir.file(name + "_" + std::to_string(number) + ext));
    }
    std::set<std::string> files() { return test::listFolder(dir.path()); }

    ScopedTempDir dir;
    DivisionRun run{64};
    RecordingHost host;
    std::string source;
};

TEST_F(DivisionTest, SplitsIntoFilesOfNRecordsEachWithTheHeader) {
    const std::string body = records(2500);
    EXPECT_EQ(divide(kHeader + body, 1000), 3);
    EXPECT_EQ(files(), (std::set<std::string>{"CONTEST.ADI", "CONTEST_1.adi", "CONTEST_2.adi",
                                              "CONTEST_3.adi"}));
    EXPECT_EQ(output(1), kHeader + records(1000));
    EXPECT_EQ(output(2), kHeader + records(1000, "\r\n", 1001));
    EXPECT_EQ(output(3), kHeader + records(500, "\r\n", 2001));
    EXPECT_EQ(host.files, 3);
    EXPECT_TRUE(host.refusals.empty());
    EXPECT_EQ(host.totalBytes, static_cast<std::int64_t>(kHeader.size() + body.size()));
    EXPECT_EQ(host.doneBytes, host.totalBytes);
    EXPECT_GT(host.progressCalls, 100);
    EXPECT_EQ(readFile(source), kHeader + body);
    EXPECT_EQ(host.header, kHeader);
    EXPECT_EQ(summaryText(1), "ADIF file is divided for 1 files");
}

TEST_F(DivisionTest, ExpectedConditionsAreReportedAndWriteNothing) {
    struct Case {
        const char* name;
        std::string content;
        const char* refusal;
    };
    const Case cases[] = {
        {"NoHeaderEnd", "a\r\nb<eor>\r\n", kNoHeaderEndText},
        {"Empty", "", kNoHeaderEndText},
        {"OnlyATagNoMarker", "<CALL:1>A\r\n", kNoHeaderEndText},
        {"HeaderEndIsFieldData", "Log <PROGRAMID:5><eoh>\r\n<C:1>A<eor>\r\n", kNoHeaderEndText},
        {"HeaderEndOnLastLine", "h\r\n<eoh>", kNoRecordsText},
        {"OnlyBlankLinesAfterTheHeader", "h\r\n<eoh>  \r\n\r\n  \r\n", kNoRecordsText},
        {"OnlyATailAfterTheHeader", "h<eoh>\r\n<APP_LoTW_EOF>\r\n", kNoRecordsText},
        {"AnEofByteBeforeTheHeaderEnd", "h\n\x1A<eoh>\n<c:1>a\n", kNoHeaderEndText},
        // An <eor> in the header's text follows the byte: it is data.
        {"AnEofByteThatAnEorInTheHeaderFollows", "h\x1A<eor>h<eoh>\n<c:1>a\n", kNoRecordsText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir here;
        const std::string path = here.file("LOG.adi");
        writeFile(path, c.content);
        RecordingHost h;
        EXPECT_EQ(run.run(path, 1000, h).files, 0);
        // A file that is no ADIF log is named.
        const std::string refusal = c.refusal == kNoHeaderEndText
                                        ? path + ": <EOH> not found - no valid ADIF file!"
                                        : c.refusal;
        EXPECT_EQ(h.refusals, std::vector<std::string>{refusal});
        EXPECT_EQ(h.files, -1);
        EXPECT_EQ(test::listFolder(here.path()), std::set<std::string>{"LOG.adi"});
    }
    EXPECT_EQ(run.run("", 1000, host).files, 0);
    EXPECT_EQ(host.refusals, std::vector<std::string>{kNoSourceText});
    EXPECT_EQ(host.totalBytes, -1);
}

// A 0x1A byte is data inside a value, and where records follow it; only with no record after it
// does it end the data, as the end-of-file mark of old DOS files.
TEST_F(DivisionTest, EndOfFileMarks) {
    const std::string a = "<CALL:4>K1AB <EOR>\r\n", b = "<CALL:4>K2CD <EOR>\r\n";
    const std::string inValue =
        "<COMMENT:5>ab\x1A"
        "cd<EOR>\r\n";
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> parts;  // each file after the header
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"InAValue", inValue + a + b, {inValue, a, b}, {}},
        {"RecordsFollow",
         a + "\x1A" + b + "\x1A\r\n" + a,
         {a, "\x1A" + b, "\x1A\r\n" + a},
         {"CONTEST.ADI: line 5: an end-of-file mark (byte 0x1A) is followed by more records; "
          "they are divided too",
          "CONTEST.ADI: line 6: an end-of-file mark (byte 0x1A) is followed by more records; "
          "they are divided too"}},
        {"EndsTheData",
         a + b + "\x1A<CALL:4>K3EF garbage<EO",
         {a, b},
         {"CONTEST.ADI: the bytes after the end-of-file mark (0x1A) on line 6 are not divided"}},
        {"EndsTheDataAfterATail",
         a + b + "<APP_X:1>y\r\n\x1A\x1A<EOR",
         {a, b + "<APP_X:1>y\r\n"},
         {}},
        // A length past the end of the file ends at the next tag: the records after it are
        // records, and a mark before it is followed by them.
        {"ALengthPastTheEndAfterAMark",
         a + "\x1A<COMMENT:500>oops<EOR>\r\n" + b,
         {a, "\x1A<COMMENT:500>oops<EOR>\r\n", b},
         {"CONTEST.ADI: line 5: an end-of-file mark (byte 0x1A) is followed by more records; "
          "they are divided too"}},
        {"CutShortInsideATag",
         a + b + "<CAL",
         {a, b + "<CAL"},
         {"CONTEST.ADI ends inside the tag <CAL: the log may be cut short"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir here;
        for (const char* groupBy : {"", "call"}) {
            DivisionOptions options;
            options.limits.records = 1;
            options.groupBy = groupBy;
            const std::string path = here.file("CONTEST.ADI");
            writeFile(path, kHeader + c.body);
            RecordingHost h;
            EXPECT_EQ(run.run(path, options, h).files, std::ssize(c.parts));
            EXPECT_EQ(h.warnings, c.warnings);
            if (*groupBy != '\0') continue;
            for (std::size_t i = 0; i < c.parts.size(); ++i)
                EXPECT_EQ(readFile(here.file("CONTEST_" + std::to_string(i + 1) + ".adi")),
                          kHeader + c.parts[i]);
        }
    }
}

TEST_F(DivisionTest, SourcesThatCannotBeOpened) {
    const int before = test::openDescriptors();
    std::filesystem::create_directory(dir.file("folder.adi"));
    ASSERT_EQ(::mkfifo(dir.file("fifo.adi").c_str(), 0600), 0);
    for (const std::string& path :
         {dir.file("missing.adi"), dir.file("folder.adi"), dir.file("fifo.adi"), std::string("   "),
          std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        try {
            run.run(path, 1000, host);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), "Cannot open file " + path);
        }
    }
    EXPECT_EQ(test::openDescriptors(), before);
    EXPECT_EQ(files(), (std::set<std::string>{"folder.adi", "fifo.adi"}));
}

TEST_F(DivisionTest, RunsAgainOverwritingFromOneAndReportingHigherNumbers) {
    EXPECT_EQ(divide(kHeader + records(5), 1), 5);
    EXPECT_TRUE(host.older.empty());
    EXPECT_EQ(divide(kHeader + records(5, "\r\n", 7), 2), 3);
    EXPECT_EQ(output(1), kHeader + records(2, "\r\n", 7));
    EXPECT_EQ(output(4), kHeader + records(1, "\r\n", 4));
    EXPECT_EQ(files().size(), 6u);
    EXPECT_EQ(host.older,
              (std::vector<std::string>{dir.file("CONTEST_4.adi"), dir.file("CONTEST_5.adi")}));
    EXPECT_EQ(olderFilesText(host.older),
              "2 older files from an earlier run remain:\n  CONTEST_4.adi\n  CONTEST_5.adi");

    // Every number counts, gaps or not; a link to the source and a folder are never listed.
    std::filesystem::remove(dir.file("CONTEST_4.adi"));
    std::filesystem::create_symlink("CONTEST.ADI", dir.file("CONTEST_4.adi"));
    std::filesystem::remove(dir.file("CONTEST_3.adi"));
    std::filesystem::create_directory(dir.file("CONTEST_3.adi"));
    EXPECT_EQ(divide(kHeader + records(5), 5), 1);
    EXPECT_EQ(host.older,
              (std::vector<std::string>{dir.file("CONTEST_2.adi"), dir.file("CONTEST_5.adi")}));
    std::filesystem::remove(dir.file("CONTEST_3.adi"));
    EXPECT_EQ(divide(kHeader + records(5), 1), 5);
    EXPECT_TRUE(host.older.empty());
}

// An older file is only a name a run of this log could have written: a number from 1 without
// leading zeros, no higher than the log's records (each file holds one at least), and a group
// named as groups are named. The user's other files beside the log are never named.
TEST_F(DivisionTest, OlderFilesAreOnlyNamesARunOfThisLogCouldHaveWritten) {
    const std::string log = kHeader + records(100);
    EXPECT_EQ(divide(log, 10, "LOG.adi"), 10);
    for (const char* name :
         {"LOG_2023.adi", "LOG_20240115.adi", "LOG_final_1.adi", "LOG_my_copy_2.adi", "LOG_007.adi",
          "LOG_101.adi", "LOG_k1abc_1.adi", "LOG_K1ABC_01.adi", "LOG_K1_ABC_1.adi",
          "LOG_2024-_none_1.adi", "LOG_K1ABC-P_3.adi"})
        writeFile(dir.file(name), "the user's");
    EXPECT_EQ(divide(log, 30, "LOG.adi"), 4);
    std::vector<std::string> older;
    for (int k = 5; k <= 10; ++k) older.push_back(dir.file("LOG_" + std::to_string(k) + ".adi"));
    older.push_back(dir.file("LOG_2024-_none_1.adi"));
    older.push_back(dir.file("LOG_K1ABC-P_3.adi"));
    EXPECT_EQ(host.older, older);
    EXPECT_EQ(olderFilesText({dir.file("LOG_5.adi")}),
              "1 older file from an earlier run remains:\n  LOG_5.adi");
}

// A header whose <eoh> has no line end of its own takes the line's: a 0x1A before that line end
// is data, since a record follows it, even where a length past the end comes before that record.
TEST_F(DivisionTest, HeaderLineEndPastAMarkThatARecordFollows) {
    const std::string body = "x\x1A<C:1>a\n<A:500>x<EOR>\n";
    EXPECT_EQ(divide("h<eoh>" + body, 1), 1);
    EXPECT_EQ(output(1), "h<eoh>\n" + body);
}

TEST_F(DivisionTest, NamesFollowTheSourceExtension) {
    EXPECT_EQ(divide(kHeader + records(1), 1, "LOG.TXT"), 1);
    EXPECT_EQ(divide(kHeader + records(1), 1, "LOG.ADIF"), 1);
    EXPECT_EQ(files(), (std::set<std::string>{"LOG.TXT", "LOG_1.txt", "LOG.ADIF", "LOG_1.adif"}));
}

TEST_F(DivisionTest, AHeaderEndMustComeWithinTheLimit) {
    run = DivisionRun();
    const std::string filler(DivisionRun::kMaxHeaderBytes + 1024, 'x');
    EXPECT_EQ(divide(filler + "<eoh>\r\na<eor>\r\n", 1), 0);
    EXPECT_EQ(host.refusals, std::vector<std::string>{source + ": " + kNoHeaderEndText});
    EXPECT_EQ(files().size(), 1u);
    EXPECT_EQ(divide("<C:1>A" + filler + "<eor>\r\n", 1), 0);  // no header, no record end
    EXPECT_EQ(files().size(), 1u);
    // Blanks after the marker are no header: they start the first file.
    const std::string blanks(DivisionRun::kMaxHeaderBytes + 1024, ' ');
    EXPECT_EQ(divide("h<eoh>" + blanks + "<C:1>A<eor>\r\n", 1), 1);
    EXPECT_EQ(host.header, "h<eoh>\r\n");
    EXPECT_EQ(output(1), "h<eoh>\r\n" + blanks + "<C:1>A<eor>\r\n");
}

// A failure in the middle leaves the files finished before it, no temporary file, no open file,
// the source as it was, the progress hidden, and the next run working.
class FailureTest : public DivisionTest {
  protected:
    void expectCleanFailure(const std::string& content, const std::string& message,
                            const std::set<std::string>& left, const std::function<void()>& setUp) {
        source = dir.file("CONTEST.ADI");
        writeFile(source, content);
        setUp();
        const int before = test::openDescriptors();
        try {
            run.run(source, 1, host);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), message);
        }
        EXPECT_EQ(test::openDescriptors(), before);
        EXPECT_EQ(files(), left);
        EXPECT_EQ(readFile(source), content);
        EXPECT_EQ(host.files, -1);
    }
};

TEST_F(FailureTest, OutputNameTakenByAFolder) {
    const std::string content = kHeader + records(3);
    expectCleanFailure(content, "File access denied",
                       {"CONTEST.ADI", "CONTEST_1.adi", "CONTEST_2.adi"},
                       [&] { std::filesystem::create_directory(dir.file("CONTEST_2.adi")); });
    EXPECT_EQ(output(1), kHeader + records(1));
    std::filesystem::remove(dir.file("CONTEST_2.adi"));
    EXPECT_EQ(run.run(source, 1, host).files, 3);
}

// The system's answer to a name it cannot take is reported, never a shortened name used.
TEST_F(FailureTest, OutputNameTooLong) {
    const std::string name = std::string(250, 'L') + ".adi";  // the source's own name fits
    const std::string content = kHeader + records(2);
    source = dir.file(name);
    writeFile(source, content);
    const int before = test::openDescriptors();
    try {
        run.run(source, 1, host);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), std::string("Invalid filename"));
    }
    EXPECT_EQ(test::openDescriptors(), before);
    EXPECT_EQ(files(), std::set<std::string>{name});
    EXPECT_EQ(readFile(source), content);
}

TEST_F(FailureTest, FileSizeLimitReachedMidFile) {
    const std::string content = kHeader + records(400);  // about 8 KB a file with N = 200
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    DivisionRun bigFiles(64);
    try {
        source = dir.file("CONTEST.ADI");
        writeFile(source, content);
        struct rlimit limit = old;
        limit.rlim_cur = 3000;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        const int before = test::openDescriptors();
        try {
            bigFiles.run(source, 200, host);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), std::string("I/O error 27"));
        }
        ::setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_EQ(test::openDescriptors(), before);
    } catch (...) {
        ::setrlimit(RLIMIT_FSIZE, &old);
        throw;
    }
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(files(), std::set<std::string>{"CONTEST.ADI"});
    EXPECT_EQ(readFile(source), content);
}

TEST_F(FailureTest, DiskFullMidRun) {
    const std::string content = kHeader + records(3000);  // about 66 KB
    const int result = inPrivateMounts([&] {
        if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=96k") != 0) return 77;
        writeFile(source = dir.file("CONTEST.ADI"), content);
        try {
            run.run(source, 1000, host);
            return 1;
        } catch (const Error& e) {
            const bool ok = std::string(e.what()) == "I/O error 28" &&
                            files() == std::set<std::string>{"CONTEST.ADI", "CONTEST_1.adi"} &&
                            output(1) == kHeader + records(1000) && readFile(source) == content;
            return ok ? 0 : 2;
        }
    });
    if (result == 77) GTEST_SKIP() << "needs root and a private mount namespace";
    EXPECT_EQ(result, 0) << "1: no error, 2: wrong message or files left";
    EXPECT_EQ(files(), std::set<std::string>{});  // the tmpfs went away with the child
}

TEST_F(FailureTest, ReadOnlyFolder) {
    const std::string content = kHeader + records(3);
    source = dir.file("CONTEST.ADI");
    writeFile(source, content);
    auto attempt = [&] {
        try {
            run.run(source, 1, host);
            return 1;
        } catch (const Error& e) {
            return std::string(e.what()) == "File access denied" &&
                           e.detail() ==
                               dir.path() + ": " + e.reason() + " (the folder is read-only)" &&
                           files() == std::set<std::string>{"CONTEST.ADI"} &&
                           readFile(source) == content
                       ? 0
                       : 2;
        }
    };
    int result = inPrivateMounts([&] {
        if (::mount(dir.path().c_str(), dir.path().c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                    nullptr) != 0)
            return 77;
        return attempt();
    });
    if (result == 77 && ::geteuid() != 0) {
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        result = attempt();
    }
    if (result == 77) GTEST_SKIP() << "no read-only folder to be had here";
    EXPECT_EQ(result, 0) << "1: no error, 2: wrong message or files left";
}

TEST_F(DivisionTest, AnOutputNameTakenByALinkReplacesTheLinkOnly) {
    writeFile(dir.file("elsewhere"), "keep");
    ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(), dir.file("CONTEST_1.adi").c_str()), 0);
    EXPECT_EQ(divide(kHeader + records(2), 1), 2);
    EXPECT_EQ(readFile(dir.file("elsewhere")), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("CONTEST_1.adi")));
    EXPECT_EQ(output(1), kHeader + records(1));
}

// A source that changes while it is divided: what was read is divided, and the run ends cleanly.
// A log that changes under a run: only the bytes it held when opened are read, and a change of
// its size or time stops the run before its last files are named, and before a further pass.
TEST_F(DivisionTest, ASourceThatChangesMidRunStopsIt) {
    const std::string body = records(400);
    const std::string path = dir.file("LOG.adi");
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"Grows", [&] { std::ofstream(path, std::ios::binary | std::ios::app) << "<CALL:4>ZZ"; }},
        {"Shrinks", [&] { std::filesystem::resize_file(path, kHeader.size() + body.size() / 2); }},
        {"IsRewrittenInPlace",
         [&] {
             std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(static_cast<std::streamoff>(kHeader.size()));
             file << records(100, "\r\n", 7001);
         }},
    };
    for (const auto& change : changes) {
        for (const char* groupBy : {"", "call"}) {  // 400 groups: several passes
            SCOPED_TRACE(testing::Message() << change.name << " " << groupBy);
            for (const std::string& name : files()) std::filesystem::remove(dir.file(name));
            writeFile(path, kHeader + body);
            DivisionOptions options;
            options.limits.records = 100;
            options.groupBy = groupBy;
            RecordingHost h;
            bool changed = false;
            h.onProgress = [&] {
                if (!std::exchange(changed, true)) change.change();
            };
            try {
                run.run(path, options, h);
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_EQ(e.kind(), Error::Kind::SourceChanged);
                EXPECT_EQ(e.what(), path + " changed while it was being divided");
            }
            EXPECT_EQ(h.files, -1);
            for (const std::string& name : files()) {
                if (name == "LOG.adi") continue;
                const std::string part = readFile(dir.file(name)).substr(kHeader.size());
                EXPECT_NE(body.find(part), std::string::npos)
                    << name;  // whole records, as they were
            }
        }
    }
}

}  // namespace
}  // namespace splintra

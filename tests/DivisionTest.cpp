#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fstream>
#include <limits>

#include "Division.h"
#include "Errors.h"
#include "TestSupport.h"

namespace splintra {
namespace {

using test::readFile;
using test::RecordingHost;
using test::ScopedTempDir;
using test::writeFile;

const std::string kHeader = "Test log\r\n<ADIF_VER:5>3.1.4\r\n<EOH>\r\n";

std::string records(int count, const std::string& lineEnd = "\r\n", int first = 1) {
    std::string text;
    for (int i = first; i < first + count; ++i)
        text += "<CALL:6>DL" + std::to_string(100000 + i).substr(2) + " <eor>" + lineEnd;
    return text;
}

/// A source in a fresh folder, divided by a run with a small buffer.
class DivisionTest : public testing::Test {
  protected:
    std::int64_t divide(const std::string& content, std::int64_t n,
                        const std::string& name = "CONTEST.ADI") {
        source = dir.file(name);
        writeFile(source, content);
        return run.run(source, n, host);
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
    EXPECT_EQ(host.information,
              std::vector<std::string>{"Information: ADIF file is divided for 3 files"});
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.maximum, static_cast<std::int64_t>(kHeader.size() + body.size()));
    EXPECT_EQ(host.position, static_cast<std::int64_t>(body.size()));
    EXPECT_FALSE(host.visible);
    EXPECT_GT(host.pumps, 0);
    EXPECT_EQ(readFile(source), kHeader + body);
    EXPECT_EQ(run.headerList(),
              (std::vector<std::string>{"Test log\r\n", "<ADIF_VER:5>3.1.4\r\n", "<EOH>\r\n"}));
}

TEST_F(DivisionTest, AnythingAfterTheLastFullFileMakesOneMore) {
    EXPECT_EQ(divide(kHeader + records(2000), 1000), 2);
    EXPECT_EQ(divide(kHeader + records(2000) + "\r\n", 1000), 3);
    EXPECT_EQ(output(3), kHeader + "\r\n");
    EXPECT_EQ(host.information.back(), "Information: ADIF file is divided for 3 files");
}

TEST_F(DivisionTest, OneFileStillSaysFiles) {
    EXPECT_EQ(divide(kHeader + records(3), 1000), 1);
    EXPECT_EQ(host.information.back(), "Information: ADIF file is divided for 1 files");
}

TEST_F(DivisionTest, KeepsEveryLineEndAsItStands) {
    struct Case {
        const char* name;
        std::string header;
        std::string body;
        std::vector<std::string> parts;  // record part of each file
    };
    const Case cases[] = {
        {"LfOnly", "h\n<eoh>\n", "a<eor>\nb<eor>\nc<eor>\n", {"a<eor>\nb<eor>\n", "c<eor>\n"}},
        {"CrOnly", "h\r<eoh>\r", "a<eor>\rb<eor>\rc<eor>\r", {"a<eor>\rb<eor>\r", "c<eor>\r"}},
        {"Mixed",
         "h\r\n<eoh>\n",
         "a\r\n<eor>\rb\n<eor>\r\nc<eor>",
         {"a\r\n<eor>\rb\n<eor>\r\n", "c<eor>"}},
        {"MultiLineField",
         "<eoh>\r\n",
         "<NOTES:7>x\r\ny\rz <eor>\r\n<eor>\n",
         {"<NOTES:7>x\r\ny\rz <eor>\r\n<eor>\n"}},
        {"LfCr",
         "h\n<eoh>\n",
         "a<eor>\n\rb<eor>\n\rc<eor>\n",
         {"a<eor>\n\rb<eor>\n", "\rc<eor>\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t files = divide(c.header + c.body, 2, c.name + std::string(".adi"));
        ASSERT_EQ(files, static_cast<std::int64_t>(c.parts.size()));
        for (std::size_t i = 0; i < c.parts.size(); ++i)
            EXPECT_EQ(output(static_cast<int>(i + 1), c.name), c.header + c.parts[i]);
    }
}

TEST_F(DivisionTest, MarkersMatchInAnyCase) {
    EXPECT_EQ(divide("h\r\n<eOh>\r\na<EOR>\r\nb<Eor>\r\nc<eor>\r\n", 2), 2);
    EXPECT_EQ(output(2), "h\r\n<eOh>\r\nc<eor>\r\n");
}

TEST_F(DivisionTest, ExpectedConditionsAreReportedAndWriteNothing) {
    struct Case {
        const char* name;
        std::string content;
        const char* error;
        std::vector<std::string> header;
    };
    const Case cases[] = {
        {"NoHeaderEnd", "a\r\nb<eor>\r\n", kNoHeaderEndText, {"a\r\n", "b<eor>\r\n"}},
        {"Empty", "", kNoHeaderEndText, {""}},
        {"HeaderEndOnLastLine", "h\r\n<eoh>", kNoRecordsText, {"h\r\n", "<eoh>"}},
        {"HeaderEndThenLineEnd", "h\r\n<eoh>  \r\n", kNoRecordsText, {"h\r\n", "<eoh>  \r\n"}},
        {"HeaderEndThenEofByte",
         "h\n<eoh>\n\x1A"
         "a<eor>\n",
         kNoRecordsText,
         {"h\n", "<eoh>\n"}},
        {"HeaderEndAfterEofByte", "h\n\x1A<eoh>\na<eor>\n", kNoHeaderEndText, {"h\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir here;
        const std::string path = here.file("LOG.adi");
        writeFile(path, c.content);
        RecordingHost h;
        EXPECT_EQ(run.run(path, 1000, h), 0);
        EXPECT_EQ(h.errors, std::vector<std::string>{c.error});
        EXPECT_TRUE(h.information.empty());
        EXPECT_EQ(test::listFolder(here.path()), std::set<std::string>{"LOG.adi"});
        EXPECT_EQ(run.headerList(), c.header);
    }
}

TEST_F(DivisionTest, EmptySourceBoxTouchesNothing) {
    EXPECT_EQ(run.run("", 1000, host), 0);
    EXPECT_EQ(host.errors, std::vector<std::string>{kNoSourceText});
    EXPECT_EQ(host.maximum, -1);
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
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.what(), "Cannot open file " + path);
        }
    }
    EXPECT_EQ(errorReportText(EFOpenError("   ").what()), "Cannot open file    ");
    EXPECT_EQ(test::openDescriptors(), before);
    EXPECT_EQ(files(), (std::set<std::string>{"folder.adi", "fifo.adi"}));
}

TEST_F(DivisionTest, AnEofByteEndsTheSource) {
    EXPECT_EQ(divide(kHeader + "a<eor>\r\nb<e\x1Aor>\r\nc<eor>\r\n", 1), 2);
    EXPECT_EQ(output(2), kHeader + "b<e");
}

TEST_F(DivisionTest, ZeroOrLessPutsAllRecordsInOneFile) {
    const std::string multiLine =
        "<call:2>AB\r\n<band:3>20m\r\n<eor>\r\n\r\n<call:2>CD\r\n<eor>\r\n";
    for (std::int64_t n : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{-2147483648LL}}) {
        EXPECT_EQ(divide(kHeader + records(5), n), 1) << n;
        EXPECT_EQ(divide(kHeader + multiLine, n), 1) << n;
        EXPECT_EQ(output(1), kHeader + multiLine);
    }
}

TEST_F(DivisionTest, AFileEndsOnlyAfterARecordEnd) {
    EXPECT_EQ(divide(kHeader + "<call:2>AB\r\n<eor>\r\n\r\n<call:2>CD\r\n<eor>\r\n", 1), 2);
    EXPECT_EQ(output(1), kHeader + "<call:2>AB\r\n<eor>\r\n");
    EXPECT_EQ(output(2), kHeader + "\r\n<call:2>CD\r\n<eor>\r\n");
}

TEST_F(DivisionTest, ALineWithTwoMarkersCountsOnce) {
    EXPECT_EQ(divide(kHeader + "a<eor>b<eor>\r\nc<eor>\r\nd<eor>\r\n", 2), 2);
    EXPECT_EQ(output(1), kHeader + "a<eor>b<eor>\r\nc<eor>\r\n");
}

TEST_F(DivisionTest, HeaderLinesAreKeptWhole) {
    using namespace std::string_literals;
    const std::string withNul = "long "s + std::string(5000, 'h') + "\r\nnul\0byte\r\n<eoh>\r\n"s;
    EXPECT_EQ(divide(withNul + records(3), 2), 2);
    EXPECT_EQ(output(1), withNul + records(2));
    EXPECT_EQ(output(2), withNul + records(1, "\r\n", 3));
}

TEST_F(DivisionTest, ARecordSharingTheHeaderEndLineIsCopiedOnce) {
    struct Case {
        const char* name;
        std::string content;
        std::string header;  // as written to every file
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"Split",
         "WSJT-X<eoh><call:2>AB<eor>\r\n<call:2>CD<eor>\r\n",
         "WSJT-X<eoh>\r\n",
         {"<call:2>AB<eor>\r\n", "<call:2>CD<eor>\r\n"}},
        {"SplitKeepsLineEnd",
         "h<EOH> <call:2>AB<eor>\n<call:2>CD<eor>\n",
         "h<EOH>\n",
         {" <call:2>AB<eor>\n", "<call:2>CD<eor>\n"}},
        {"SplitWithoutLineEnd", "h<eoh><call:2>AB<eor>", "h<eoh>\r\n", {"<call:2>AB<eor>"}},
        {"OnlyBlanksFollow", "h<eoh> \t\r\na<eor>\r\n", "h<eoh> \t\r\n", {"a<eor>\r\n"}},
        {"SecondMarkerIsData", "<eoh>x<eoh>\r\na<eor>\r\n", "<eoh>\r\n", {"x<eoh>\r\na<eor>\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(divide(c.content, 1, c.name + std::string(".adi")),
                  static_cast<std::int64_t>(c.parts.size()));
        for (std::size_t i = 0; i < c.parts.size(); ++i)
            EXPECT_EQ(output(static_cast<int>(i + 1), c.name), c.header + c.parts[i]);
    }
}

TEST_F(DivisionTest, RunsAgainOverwritingFromOneAndLeavingHigherNumbers) {
    EXPECT_EQ(divide(kHeader + records(5), 1), 5);
    EXPECT_EQ(divide(kHeader + records(2, "\r\n", 7), 1), 2);
    EXPECT_EQ(output(1), kHeader + records(1, "\r\n", 7));
    EXPECT_EQ(output(3), kHeader + records(1, "\r\n", 3));
    EXPECT_EQ(files().size(), 6u);
}

TEST_F(DivisionTest, NamesFollowTheSourceExtension) {
    EXPECT_EQ(divide(kHeader + records(1), 1, "LOG.TXT"), 1);
    EXPECT_EQ(divide(kHeader + records(1), 1, "LOG.ADIF"), 1);
    EXPECT_EQ(files(), (std::set<std::string>{"LOG.TXT", "LOG_1.txt", "LOG.ADIF", "LOG.ADIF_1"}));
    EXPECT_EQ(run.baseName(), dir.file("LOG.ADIF"));
}

TEST_F(DivisionTest, AWrongFileGivesUpAfterTheHeaderLimit) {
    std::string noLineEnds(DivisionRun::kMaxHeaderBytes + 1024 * 1024, 'x');
    EXPECT_EQ(divide(noLineEnds + "<eoh>\r\na<eor>\r\n", 1), 0);
    EXPECT_EQ(host.errors, std::vector<std::string>{kNoHeaderEndText});
    EXPECT_EQ(files().size(), 1u);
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
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.what(), message);
        }
        EXPECT_EQ(test::openDescriptors(), before);
        EXPECT_EQ(files(), left);
        EXPECT_EQ(readFile(source), content);
        EXPECT_FALSE(host.visible);
        EXPECT_TRUE(host.information.empty());
    }
};

TEST_F(FailureTest, OutputNameTakenByAFolder) {
    const std::string content = kHeader + records(3);
    expectCleanFailure(content, "File access denied",
                       {"CONTEST.ADI", "CONTEST_1.adi", "CONTEST_2.adi"},
                       [&] { std::filesystem::create_directory(dir.file("CONTEST_2.adi")); });
    EXPECT_EQ(output(1), kHeader + records(1));
    std::filesystem::remove(dir.file("CONTEST_2.adi"));
    EXPECT_EQ(run.run(source, 1, host), 3);
}

TEST_F(DivisionTest, ADotInAFolderNameKeepsOutputBesideTheSource) {
    std::filesystem::create_directory(dir.file("LOG.D"));
    EXPECT_EQ(divide(kHeader + records(1), 1, "LOG.D/X"), 1);
    EXPECT_EQ(test::listFolder(dir.file("LOG.D")), (std::set<std::string>{"X", "X_1"}));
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
    } catch (const EInOutError& e) {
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
        } catch (const EInOutError& e) {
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

// Runs `body` in a child process with a private mount namespace, so whatever it mounts goes away
// with it. Returns the child's exit code; 77 when no such namespace can be had here.
int inPrivateMounts(const std::function<int()>& body) {
    if (::geteuid() != 0) return 77;
    const pid_t child = ::fork();
    if (child < 0) return 77;
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(77);
        int result = 3;
        try {
            result = body();
        } catch (...) {
        }
        ::_exit(result);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(FailureTest, DiskFullMidRun) {
    const std::string content = kHeader + records(3000);  // about 66 KB
    const int result = inPrivateMounts([&] {
        if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=96k") != 0) return 77;
        writeFile(source = dir.file("CONTEST.ADI"), content);
        try {
            run.run(source, 1000, host);
            return 1;
        } catch (const EInOutError& e) {
            const bool ok = std::string(e.what()) == "I/O error 28" &&
                            files() == std::set<std::string>{"CONTEST.ADI", "CONTEST_1.adi"} &&
                            output(1) == kHeader + records(1000) && readFile(source) == content &&
                            !host.visible;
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
        } catch (const EInOutError& e) {
            return std::string(e.what()) == "File access denied" &&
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
TEST_F(DivisionTest, ASourceThatShrinksOrGrowsMidRun) {
    const std::string body = records(400);
    for (const bool grow : {false, true}) {
        SCOPED_TRACE(grow ? "grows" : "shrinks");
        ScopedTempDir here;
        const std::string path = here.file("LOG.adi");
        writeFile(path, kHeader + body);
        const std::string added = records(50, "\r\n", 401);
        RecordingHost h;
        bool changed = false;
        h.onPump = [&] {
            if (changed) return;
            changed = true;
            if (grow) {
                std::ofstream(path, std::ios::binary | std::ios::app) << added;
            } else {
                std::filesystem::resize_file(path, kHeader.size() + body.size() / 2);
            }
        };
        const std::int64_t files = run.run(path, 100, h);
        ASSERT_GE(files, 1);
        std::string joined;
        for (std::int64_t i = 1; i <= files; ++i)
            joined +=
                readFile(here.file("LOG_" + std::to_string(i) + ".adi")).substr(kHeader.size());
        if (grow) {
            EXPECT_EQ(joined, body + added);
        } else {
            EXPECT_EQ(joined, body.substr(0, joined.size()));
            EXPECT_GE(joined.size(), body.size() / 2);
            EXPECT_LT(joined.size(), body.size());
        }
        EXPECT_EQ(h.information.size(), 1u);
    }
}

TEST(ProgressTest, MapsSixtyFourBitSizesOntoTheBar) {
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
    const int expected[] = {0, 0, 0, 5000, 10000, 10000, 4999, 9999, 10000, 50, 0};
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(scaleProgress(cases[i].position, cases[i].maximum, cases[i].steps), expected[i])
            << i;
}

}  // namespace
}  // namespace splintra

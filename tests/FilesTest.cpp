// The source reader and the output file on POSIX, on real files in a fresh folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Errors.h"
#include "OutputFile.h"
#include "SourceReader.h"
#include "TestSupport.h"

namespace splintra {
namespace {

using test::ScopedTempDir;

TEST(SourceReaderTest, RefusesWhatIsNotARegularFile) {
    ScopedTempDir dir;
    // A plain open of a FIFO for reading waits until a writer comes, and none does here, so a
    // reader that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // Counted before the loop and again after it: a refused open must not leave a descriptor
    // behind.
    const int before = test::openDescriptors();
    for (const std::string& path :
         {dir.path(), dir.file("missing"), std::string("/dev/null"), dir.file("fifo")}) {
        SCOPED_TRACE(path);
        SourceReader reader;
        try {
            reader.open(path);  // and a FIFO does not block
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::OpenSource);
            EXPECT_EQ(e.path(), path);
            EXPECT_EQ(e.what(), "Cannot open file " + path);
        }
    }
    EXPECT_EQ(test::openDescriptors(), before);
}

// Pieces are written under some other name or none, and only commit() makes the file appear,
// complete, under its own.
TEST(OutputFileTest, AppearsUnderItsNameOnlyWhenCommitted) {
    ScopedTempDir dir;
    // An 8-byte buffer: small pieces are buffered, one of 8 bytes or more goes out in the same
    // call as what is buffered before it.
    OutputFile out(dir.file("out.adi"), 0644, 8);
    // "<h>" and "ab" wait as 5 bytes until the 10-byte piece takes them out with it; "mn" and "op"
    // then wait for a piece of exactly 8. The empty piece must change nothing, and "yz!" is still
    // buffered when commit() is called.
    for (const char* piece : {"<h>", "ab", "cdefghijkl", "mn", "op", "qrstuvwx", "", "yz!"})
        out.write(piece);
    // Only the final name is looked for, as the folder may hold something else until the commit.
    EXPECT_EQ(test::listFolder(dir.path()).count("out.adi"), 0u);
    out.commit();
    // The whole listing is compared now, so a leftover under another name would show.
    EXPECT_EQ(test::listFolder(dir.path()), std::set<std::string>{"out.adi"});
    EXPECT_EQ(test::readFile(dir.file("out.adi")), "<h>abcdefghijklmnopqrstuvwxyz!");
}

TEST(OutputFileTest, AnUncommittedFileLeavesNothing) {
    ScopedTempDir dir;
    test::writeFile(dir.file("out.adi"), "old");
    const int before = test::openDescriptors();
    {
        // The inner block destroys the file without a commit before the checks run; the old bytes
        // must survive and the descriptor must be closed.
        OutputFile out(dir.file("out.adi"));
        out.write("new");
    }
    EXPECT_EQ(test::listFolder(dir.path()), std::set<std::string>{"out.adi"});
    EXPECT_EQ(test::readFile(dir.file("out.adi")), "old");
    EXPECT_EQ(test::openDescriptors(), before);
}

// A replaced file is let go of on another thread; by the time settleReleases() returns, no
// handle of any is open. A FIFO in the way is replaced too, and never opened, which would block.
TEST(OutputFileTest, ReplacedFilesAreLetGoOf) {
    ScopedTempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) {
        paths.push_back(dir.file(std::to_string(i) + ".adi"));
        test::writeFile(paths.back(), std::string(100000, 'o'));
    }
    paths.push_back(dir.file("fifo.adi"));
    ASSERT_EQ(::mkfifo(paths.back().c_str(), 0600), 0);
    // Taken after the setup, so that only what the 41 replacements leave open can change the
    // count.
    const int before = test::openDescriptors();
    for (const std::string& path : paths) {
        OutputFile out(path);
        out.write("new");
        out.commit();
    }
    // Without this wait the count below could still include a handle that the other thread has yet
    // to close.
    OutputFile::settleReleases();
    EXPECT_EQ(test::openDescriptors(), before);
    for (const std::string& path : paths) EXPECT_EQ(test::readFile(path), "new") << path;
    // The last path was the FIFO; the commit must have put an ordinary file in its place.
    EXPECT_TRUE(std::filesystem::is_regular_file(paths.back()));
}

TEST(OutputFileTest, ReplacesASymbolicLinkWithoutWritingItsTarget) {
    ScopedTempDir dir;
    test::writeFile(dir.file("target"), "keep");
    ASSERT_EQ(::symlink(dir.file("target").c_str(), dir.file("out.adi").c_str()), 0);
    OutputFile out(dir.file("out.adi"));
    out.write("new");
    out.commit();
    EXPECT_EQ(test::readFile(dir.file("target")), "keep");
    // is_symlink() looks at the name itself and does not follow it, so this shows that the link is
    // gone and not merely that its target reads well.
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("out.adi")));
    EXPECT_EQ(test::readFile(dir.file("out.adi")), "new");
}

// The failure comes only from commit(), and the error names the file asked for, not any name used
// on the way.
TEST(OutputFileTest, AFolderInTheWayFailsNamingTheFile) {
    ScopedTempDir dir;
    std::filesystem::create_directory(dir.file("out.adi"));
    OutputFile out(dir.file("out.adi"));
    out.write("new");
    try {
        out.commit();
        ADD_FAILURE() << "committed";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Io);
        EXPECT_EQ(e.path(), dir.file("out.adi"));
        EXPECT_EQ(e.what(), std::string("File access denied"));
    }
    // `out` is still alive here, so the failed commit itself must have cleaned up, not the
    // destructor.
    EXPECT_EQ(test::listFolder(dir.path()), std::set<std::string>{"out.adi"});
}

// Codes without a text of their own, here ENOSPC and EFBIG, show as "I/O error" and their number.
// reason() gives the system's own words instead.
TEST(ErrorTextTest, FollowsTheErrorCode) {
    const std::pair<int, const char*> cases[] = {
        {ENOENT, "File not found"},         {ENOTDIR, "Invalid filename"},
        {ENAMETOOLONG, "Invalid filename"}, {EINVAL, "Invalid filename"},
        {EMFILE, "Too many open files"},    {ENFILE, "Too many open files"},
        {EACCES, "File access denied"},     {EPERM, "File access denied"},
        {EISDIR, "File access denied"},     {EROFS, "File access denied"},
        {ENOSPC, "I/O error 28"},           {EFBIG, "I/O error 27"},
    };
    for (const auto& [code, text] : cases) {
        const Error e(Error::Kind::Io, "/x", code);
        EXPECT_EQ(e.what(), std::string(text)) << code;
    }
    EXPECT_EQ(Error(Error::Kind::Io, "/x", ENOSPC).reason(), "No space left on device");
}

// The last byte decides: above '.' it gets a full stop, as '/' does, while '.', '-', ')' and a
// space do not. Bytes compare as unsigned, so the 0xA9 that ends "café" counts as above. An empty
// message stays empty.
TEST(ErrorTextTest, ReportAddsAFullStopAfterBytesAboveIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"Cannot open file /x/a.adi", "Cannot open file /x/a.adi."},
        {"Cannot open file   ", "Cannot open file   "},
        {"I/O error 28", "I/O error 28."},
        {"done.", "done."},
        {"(x)", "(x)"},
        {"a-", "a-"},
        {"a/", "a/."},
        {"caf\xC3\xA9", "caf\xC3\xA9."},
        {"", ""},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(errorReportText(message), shown) << message;
}

}  // namespace
}  // namespace splintra

// What only Windows has: UTF-16 file names, files that other programs hold open, devices.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "Division.h"
#include "Errors.h"
#include "FolderLock.h"
#include "TestSupport.h"

namespace splintra {
namespace {

using test::readFile;
using test::RecordingHost;
using test::ScopedTempDir;

// Divides small logs on a real Windows disk and checks the files, folder listings and errors that
// result. The helpers around wide() carry UTF-8 names into the wide Windows calls, both to set up
// a log and to read an output back. A run that cannot go ahead ends in one of two ways: it throws
// an Error, or it returns with files at 0 and leaves a text in the host's refusals. kLog holds a
// header and two records, so a limit of one record gives two files, each repeating the header.
const std::string kLog = "log\r\n<EOH>\r\n<CALL:4>K001 <EOR>\r\n<CALL:4>K002 <EOR>\r\n";

// Converts in two passes: the first call has no buffer and returns the number of UTF-16 units, the
// second fills a string of that size. The length is passed explicitly, so no terminator is
// counted; the bytes C3 96 become one unit.
std::wstring wide(const std::string& text) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(std::size_t(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

// Writes through the wide API, as the test helpers' narrow streams cannot name such files.
void writeWide(const std::string& path, const std::string& bytes) {
    // Shares nothing while open, so the handle has to be closed before a run can read the file.
    const HANDLE h = ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
}

std::string readWide(const std::string& path) {
    const HANDLE h = ::CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file that is absent, or still open for writing elsewhere, gives this text, so a failed
    // comparison shows a readable value.
    if (h == INVALID_HANDLE_VALUE) return "(missing)";
    // One read of at most 65,536 bytes is made, so an output must stay within that to be compared
    // whole.
    std::string bytes(1 << 16, '\0');
    DWORD n = 0;
    ::ReadFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr);
    ::CloseHandle(h);
    bytes.resize(n);
    return bytes;
}

TEST(WindowsTest, PathsWithLettersBeyondAscii) {
    ScopedTempDir dir;
    // A hex escape runs on over any hex digits behind it; it ends here because s is none. A letter
    // from a to f in that place would need the literal split.
    const std::string folder = dir.file("Logbuch \xC3\x96sterreich");
    ASSERT_TRUE(::CreateDirectoryW(wide(folder).c_str(), nullptr));
    const std::string source = folder + "\\mein Log \xC3\xBC.ADI";
    writeWide(source, kLog);
    RecordingHost host;
    EXPECT_EQ(DivisionRun().run(source, 1, host).files, 2);
    EXPECT_EQ(readWide(folder + "\\mein Log \xC3\xBC_1.adi"),
              "log\r\n<EOH>\r\n<CALL:4>K001 <EOR>\r\n");
    EXPECT_EQ(readWide(folder + "\\mein Log \xC3\xBC_2.adi"),
              "log\r\n<EOH>\r\n<CALL:4>K002 <EOR>\r\n");
}

// An output folder given as "\\?\C:\...", which takes no "/" in its names.
TEST(WindowsTest, ExtendedLengthOutputFolder) {
    ScopedTempDir dir;
    const std::string source = dir.file("LOG.adi");
    writeWide(source, kLog);
    // The folder is not created beforehand, so the run has to make it.
    std::string folder = "\\\\?\\" + dir.path() + "\\o3";
    std::replace(folder.begin(), folder.end(), '/', '\\');
    DivisionOptions options;
    options.limits.records = 1;
    options.outputFolder = folder;
    RecordingHost host;
    EXPECT_EQ(DivisionRun().run(source, options, host).files, 2);
    EXPECT_EQ(readWide(dir.file("o3/LOG_2.adi")), "log\r\n<EOH>\r\n<CALL:4>K002 <EOR>\r\n");
}

TEST(WindowsTest, ASourceAnotherProgramWritesIsRefused) {
    ScopedTempDir dir;
    const std::string source = dir.file("LOG.adi");
    writeWide(source, kLog);
    // The writer lets others read, so what clashes is its own write access, which the run's
    // opening does not tolerate.
    const HANDLE writer = ::CreateFileW(wide(source).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    RecordingHost host;
    try {
        DivisionRun().run(source, 1, host);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), "Cannot open file " + source);
        EXPECT_EQ(e.code(), ERROR_SHARING_VIOLATION);
        EXPECT_FALSE(e.reason().empty());
    }
    ::CloseHandle(writer);
    // Neither outputs nor a lock file may be left beside the source after the refusal.
    EXPECT_EQ(test::listFolder(dir.path()), std::set<std::string>{"LOG.adi"});
    // Another program only reading it does not stop a run.
    const HANDLE reader =
        ::CreateFileW(wide(source).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(DivisionRun().run(source, 1, host).files, 2);
    ::CloseHandle(reader);
}

TEST(WindowsTest, AnOutputNameTakenByAFolderFailsCleanly) {
    ScopedTempDir dir;
    const std::string source = dir.file("LOG.adi");
    writeWide(source, kLog);
    // With one record per file the second output would be LOG_2.adi, so the run fails after
    // LOG_1.adi is complete, and that file stays.
    ASSERT_TRUE(::CreateDirectoryW(wide(dir.file("LOG_2.adi")).c_str(), nullptr));
    RecordingHost host;
    try {
        DivisionRun().run(source, 1, host);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        // The std::string makes this a comparison of text even where what() gives a plain pointer.
        EXPECT_EQ(e.what(), std::string("File access denied"));
    }
    EXPECT_EQ(test::listFolder(dir.path()),
              (std::set<std::string>{"LOG.adi", "LOG_1.adi", "LOG_2.adi"}));
    EXPECT_EQ(readFile(dir.file("LOG_1.adi")), "log\r\n<EOH>\r\n<CALL:4>K001 <EOR>\r\n");
    EXPECT_EQ(readFile(source), kLog);
}

TEST(WindowsTest, FoldersAndDevicesAreNoLogs) {
    ScopedTempDir dir;
    for (const std::string& device :
         {std::string("NUL"), std::string("CON"), std::string("nul.adi"), dir.path()}) {
        RecordingHost host;
        try {
            DivisionRun().run(device, 1, host);
            ADD_FAILURE() << device << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), "Cannot open file " + device);
        }
    }
}

// A.ADI, a second name of a_1.ADI: its first output, A_1.adi, is that same file, whatever the
// letter case.
TEST(WindowsTest, TheSourceUnderAnOutputsNameIsRefused) {
    ScopedTempDir dir;
    writeWide(dir.file("a_1.ADI"), kLog);
    ASSERT_TRUE(::CreateHardLinkW(wide(dir.file("A.ADI")).c_str(),
                                  wide(dir.file("a_1.ADI")).c_str(), nullptr));
    RecordingHost host;
    EXPECT_EQ(DivisionRun().run(dir.file("A.ADI"), 1, host).files, 0);
    ASSERT_EQ(host.refusals.size(), 1u);
    EXPECT_NE(host.refusals[0].find("would be overwritten"), std::string::npos);
    EXPECT_EQ(readFile(dir.file("a_1.ADI")), kLog);
    // The listing gives names as stored, so the unchanged spelling a_1.ADI shows that no A_1.adi
    // took its place.
    EXPECT_EQ(test::listFolder(dir.path()), (std::set<std::string>{"A.ADI", "a_1.ADI"}));
}

// While another run holds the folder, a run stops at once and writes nothing; the lock's file
// goes with the handle that held it.
TEST(WindowsTest, AFolderAnotherRunHoldsIsRefused) {
    ScopedTempDir dir;
    writeWide(dir.file("LOG.adi"), kLog);
    {
        // The inner block bounds the lock's life: it is released at the closing brace, and the
        // same division then succeeds.
        FolderLock other;
        ASSERT_TRUE(other.take(outputFolder(splitSourcePath(dir.file("LOG.adi")))));
        RecordingHost host;
        EXPECT_EQ(DivisionRun().run(dir.file("LOG.adi"), 1, host).files, 0);
        EXPECT_EQ(host.refusals,
                  std::vector<std::string>{"Another run is dividing into " + dir.path()});
        EXPECT_EQ(test::listFolder(dir.path()),
                  (std::set<std::string>{"LOG.adi", ".splintra-lock"}));
    }
    RecordingHost host;
    EXPECT_EQ(DivisionRun().run(dir.file("LOG.adi"), 1, host).files, 2);
    EXPECT_EQ(test::listFolder(dir.path()),
              (std::set<std::string>{"LOG.adi", "LOG_1.adi", "LOG_2.adi"}));
}

}  // namespace
}  // namespace splintra

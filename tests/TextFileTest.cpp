/*
 * Checks how text files are read, scanned for record ends and written, and how errors are worded.
 * Reading tests take byte sequences from tables and repeat each one over several buffer sizes
 * through forEachReader, because the result must not depend on where a buffer ends. Writer tests
 * look at the folder before and after close(), the step that puts the file under its final name.
 * The last tests compare messages with fixed tables.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "Errors.h"
#include "TestSupport.h"
#include "TextFile.h"

namespace splintra {
namespace {

using test::ScopedTempDir;

// Buffer sizes that put line ends, markers and 0x1A bytes across buffer boundaries.
const std::size_t kBufferSizes[] = {TextReader::kMinBufferSize, 9, 11, 64 * 1024};

// Runs `check` on a reader of `path` for every buffer size, and again reading ahead if asked.
void forEachReader(const std::string& path, bool alsoReadingAhead,
                   const std::function<void(TextReader&, std::size_t)>& check) {
    // Each combination gets a new reader, so no state carries over from one buffer size to the
    // next. readAhead() comes after open() and before the first read.
    for (const bool ahead : {false, true}) {
        if (ahead && !alsoReadingAhead) continue;
        // The largest size holds any input from the tables in one buffer, so a case that fails
        // only at the smaller sizes points at the handling between buffers.
        for (std::size_t bufferSize : kBufferSizes) {
            SCOPED_TRACE(testing::Message() << bufferSize << (ahead ? " read ahead" : ""));
            TextReader reader(bufferSize);
            reader.open(path);
            if (ahead) reader.readAhead();
            check(reader, bufferSize);
        }
    }
}

struct LinesCase {
    const char* name;
    // A std::string, not a char pointer, so that a case can contain NUL bytes.
    std::string bytes;
    std::vector<std::string> lines;
};

class ReadLineTest : public testing::TestWithParam<LinesCase> {};

TEST_P(ReadLineTest, GivesLinesWithTheirEnds) {
    const LinesCase& c = GetParam();
    ScopedTempDir dir;
    test::writeFile(dir.file("in"), c.bytes);
    forEachReader(dir.file("in"), false, [&](TextReader& reader, std::size_t) {
        std::vector<std::string> lines;
        while (!reader.atEnd()) lines.push_back(reader.readLine());
        // atEnd() has to be true as soon as the next byte is 0x1A: "ab\r\ncd\x1Aef\r\n" gives two
        // lines, and an input that starts with 0x1A gives none.
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(reader.readLine(), "");  // past the end: empty, no failure
    });
}

// The NUL case passes its length, 5, because construction from a plain literal would stop at the
// NUL. Literals are split after \x1A where a hex digit follows, as "\x1Aef" would be read as one
// long escape. The last argument names the cases, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    ByteSequences, ReadLineTest,
    testing::Values(
        LinesCase{"Empty", "", {}}, LinesCase{"CrLf", "ab\r\ncd\r\n", {"ab\r\n", "cd\r\n"}},
        LinesCase{"LoneCr", "ab\rcd\r", {"ab\r", "cd\r"}},
        LinesCase{"LoneLf", "ab\ncd\n", {"ab\n", "cd\n"}},
        LinesCase{"LfCrIsTwoEnds", "ab\n\rcd", {"ab\n", "\r", "cd"}},
        LinesCase{"CrCrLf", "ab\r\r\ncd", {"ab\r", "\r\n", "cd"}},
        LinesCase{"LastLineWithoutEnd", "ab\r\ncd", {"ab\r\n", "cd"}},
        LinesCase{"LongLineAcrossBuffers",
                  "0123456789abcdefghij\r\nx",
                  {"0123456789abcdefghij\r\n", "x"}},
        LinesCase{"CrLfAcrossBuffer", "1234567\r\n8", {"1234567\r\n", "8"}},
        LinesCase{"NulKept", std::string("a\0b\r\n", 5), {std::string("a\0b\r\n", 5)}},
        LinesCase{"EofByteEndsData",
                  "ab\r\ncd\x1A"
                  "ef\r\n",
                  {"ab\r\n", "cd"}},
        LinesCase{"EofByteAfterCr", "abcdefg\r\x1A\n", {"abcdefg\r"}},
        LinesCase{"EofByteFirst",
                  "\x1A"
                  "ab",
                  {}},
        LinesCase{"EofByteLate", std::string(20, 'x') + "\n\x1A", {std::string(20, 'x') + "\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextReaderTest, LineLimitReturnsLongLineInPieces) {
    ScopedTempDir dir;
    test::writeFile(dir.file("in"), std::string(100, 'x') + "\n");
    TextReader reader(16);
    reader.open(dir.file("in"));
    // The limit is a threshold, not an exact length: any piece of 40 to 99 bytes passes. The next
    // call must go on where the piece stopped, so after 48 bytes it would return the other 52 and
    // the line feed.
    std::string first = reader.readLine(40);
    EXPECT_GE(first.size(), 40u);
    EXPECT_LT(first.size(), 100u);
    EXPECT_EQ(first + reader.readLine(), std::string(100, 'x') + "\n");
}

struct CopyCase {
    const char* name;
    std::string bytes;
    // Record lines to copy before stopping; zero or less copies everything.
    std::int64_t n;
    // Lines with a marker that were passed on. This is less than n when the data runs out first,
    // and a line with two markers adds one.
    std::int64_t counted;
    std::string copied;  // what the first call passes on
};

class CopyRecordsTest : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyRecordsTest, StopsAfterTheLineOfTheNthMarker) {
    const CopyCase& c = GetParam();
    ScopedTempDir dir;
    test::writeFile(dir.file("in"), c.bytes);
    forEachReader(dir.file("in"), true, [&](TextReader& reader, std::size_t bufferSize) {
        std::string copied;
        std::int64_t counted = reader.copyRecords(c.n, [&](std::string_view s) {
            EXPECT_FALSE(s.empty());
            // Pieces are limited by the buffer, so a long line arrives in several calls. They are
            // appended at once instead of being kept as views.
            EXPECT_LE(s.size(), bufferSize);
            copied.append(s);
        });
        EXPECT_EQ(counted, c.counted);
        EXPECT_EQ(copied, c.copied);
        // Whatever is left comes next, byte for byte.
        std::string rest;
        // With 0 the same reader drains the remainder, which shows that the first call neither
        // lost nor read ahead past its stopping point. For "OnePerLine" the first call passes on
        // 16 bytes and this one the last 8.
        reader.copyRecords(0, [&](std::string_view s) { rest.append(s); });
        // Without a 0x1A, find() gives npos and substr() takes the whole input.
        EXPECT_EQ(copied + rest, c.bytes.substr(0, c.bytes.find('\x1A')));
    });
}

// In "MarkerAcrossBuffers" the marker covers offsets 7 to 11, so a full 9-byte buffer ends after
// "<e" and an 11-byte one after "<eor": a partial match must survive the refill. In
// "LongRecordLine" the 50 bytes behind the marker still belong to the record, since copying stops
// at the line end and not at the marker.
INSTANTIATE_TEST_SUITE_P(
    ByteSequences, CopyRecordsTest,
    testing::Values(
        CopyCase{"OnePerLine", "a<eor>\r\nb<eor>\r\nc<eor>\r\n", 2, 2, "a<eor>\r\nb<eor>\r\n"},
        CopyCase{"AnyCase", "a<EoR>\nb<eOr>\nc\n", 2, 2, "a<EoR>\nb<eOr>\n"},
        CopyCase{"MultiLineRecord", "<call:2>AB\n<eor>\n\n<call:2>CD\n<EOR>\n", 1, 1,
                 "<call:2>AB\n<eor>\n"},
        CopyCase{"TwoMarkersCountOnce", "a<eor><eor>\nb<eor>\nc<eor>\n", 2, 2,
                 "a<eor><eor>\nb<eor>\n"},
        CopyCase{"CrLfKeptWhole", "a<eor>\r\nb", 1, 1, "a<eor>\r\n"},
        CopyCase{"LoneCrEndsLine", "a<eor>\rb<eor>\r", 1, 1, "a<eor>\r"},
        CopyCase{"LfCrSplits", "a<eor>\n\rb", 1, 1, "a<eor>\n"},
        CopyCase{"MarkerWithoutLineEndAtEnd", "xx\na<eor>", 5, 1, "xx\na<eor>"},
        CopyCase{"NotAMarker", "<eo r>\n<eor\n<eorx>\n", 1, 0, "<eo r>\n<eor\n<eorx>\n"},
        CopyCase{"ZeroMeansAll", "a<eor>\nb<eor>\n", 0, 2, "a<eor>\nb<eor>\n"},
        CopyCase{"NegativeMeansAll", "a<eor>\nb<eor>\n", -1, 2, "a<eor>\nb<eor>\n"},
        CopyCase{"EofByteStops", "a<eor>\nb<e\x1Aor>\n", 5, 1, "a<eor>\nb<e"},
        CopyCase{"MarkerAcrossBuffers", "1234567<eor>\n12<eor>\n", 1, 1, "1234567<eor>\n"},
        CopyCase{"LongRecordLine", std::string(50, 'y') + "<eor>" + std::string(50, 'z') + "\r\nq",
                 1, 1, std::string(50, 'y') + "<eor>" + std::string(50, 'z') + "\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Pieces as small as one byte: markers and CR LF pairs are spread over several pieces.
TEST(RecordScannerTest, FindsRecordEndsWhateverThePieces) {
    const std::string stream = "ab<eor>\r\nx<EOR>\ny<e\nor>\r\rz<eOr>";
    // Offsets just past the line end: CR LF at 7 and 8 gives 9, the LF at 15 gives 16. "<e\nor>"
    // is broken by a line end and is no marker, so the two CRs after it end no record.
    const std::vector<std::size_t> expected = {9, 16};  // and "z<eOr>" left open at the end
    for (std::size_t pieceSize = 1; pieceSize <= stream.size(); ++pieceSize) {
        SCOPED_TRACE(pieceSize);
        RecordScanner scanner;
        std::vector<std::size_t> ends;
        for (std::size_t at = 0; at < stream.size(); at += pieceSize) {
            const std::string_view piece = std::string_view(stream).substr(at, pieceSize);
            EXPECT_EQ(scanner.scan(piece,
                                   [&](std::size_t k) {
                                       // k counts within the current piece, so the piece's start
                                       // is added. With one-byte pieces the CR at 7 must not
                                       // report an end yet; the LF at 8 reports k = 1, giving 9.
                                       ends.push_back(at + k);
                                       return true;
                                   }),
                      piece.size());
        }
        EXPECT_EQ(ends, expected);
        // True because "z<eOr>" has a marker but no line end. Asking clears that state, so the
        // second call gives false.
        EXPECT_TRUE(scanner.finish());
        EXPECT_FALSE(scanner.finish());
    }
}

TEST(FindMarkerTest, MatchesAnyLetterCaseOnly) {
    EXPECT_EQ(findMarker("abc<EOH>", "<eoh>"), 3u);
    // After the second "<" breaks the first match, the search must try that same byte as a new
    // start.
    EXPECT_EQ(findMarker("<<eOh>", "<eoh>"), 1u);
    EXPECT_EQ(findMarker("<eo", "<eoh>"), std::string::npos);
    // 0xCF is "O" with the top bit set, so folding case by masking too many bits would wrongly
    // match it.
    EXPECT_EQ(findMarker("<e\xCFh>", "<eoh>"), std::string::npos);
}

TEST(TextReaderTest, RefusesWhatIsNotARegularFile) {
    ScopedTempDir dir;
    // Counted before any open, so the comparison at the end shows whether a refused open() left a
    // descriptor behind. The same reader is used again after each refusal.
    const int before = test::openDescriptors();
    TextReader reader;
    for (const std::string& path : {dir.path(), dir.file("missing"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(reader.open(path), EInOutError);
    }
    // Opening a FIFO for reading normally waits for a writer, and none exists here, so a blocking
    // open would hang the test.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    EXPECT_THROW(reader.open(dir.file("fifo")), EInOutError);  // and does not block
    EXPECT_EQ(test::openDescriptors(), before);
}

TEST(TextWriterTest, FileAppearsUnderItsNameOnlyWhenClosed) {
    ScopedTempDir dir;
    // A four-byte buffer makes both writes overflow it, so the name is checked while data has
    // already had to leave the buffer.
    TextWriter writer(4);
    writer.create(dir.file("out.adi"));
    writer.write("hello ");
    writer.write("world, in more than one buffer");
    EXPECT_EQ(test::listFolder(dir.path()).count("out.adi"), 0u);
    writer.close();
    // Comparing the whole listing also proves that no file under another name remains.
    EXPECT_EQ(test::listFolder(dir.path()), std::set<std::string>{"out.adi"});
    EXPECT_EQ(test::readFile(dir.file("out.adi")), "hello world, in more than one buffer");
}

TEST(TextWriterTest, DiscardLeavesNothing) {
    ScopedTempDir dir;
    test::writeFile(dir.file("out.adi"), "old");
    {
        TextWriter writer;
        writer.create(dir.file("out.adi"));
        writer.write("new");
    }  // destroyed unfinished
    // Without close() the old file keeps its name and content, and nothing else is left beside it.
    EXPECT_EQ(test::listFolder(dir.path()), std::set<std::string>{"out.adi"});
    EXPECT_EQ(test::readFile(dir.file("out.adi")), "old");
}

TEST(TextWriterTest, ReplacesASymbolicLinkWithoutWritingItsTarget) {
    ScopedTempDir dir;
    test::writeFile(dir.file("target"), "keep");
    ASSERT_EQ(::symlink(dir.file("target").c_str(), dir.file("out.adi").c_str()), 0);
    TextWriter writer;
    writer.create(dir.file("out.adi"));
    writer.write("new");
    writer.close();
    EXPECT_EQ(test::readFile(dir.file("target")), "keep");
    // is_symlink does not follow the link, so this shows that the link itself was replaced by a
    // file.
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("out.adi")));
    EXPECT_EQ(test::readFile(dir.file("out.adi")), "new");
}

TEST(TextWriterTest, NewFileModeFollowsTheUmask) {
    ScopedTempDir dir;
    // The umask belongs to the whole process, so it is put back before the first ASSERT, which
    // could leave the test early. With 022 the usual 0666 for new files becomes 0644.
    const mode_t old = ::umask(022);
    TextWriter writer;
    writer.create(dir.file("out.adi"));
    writer.close();
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("out.adi").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(ErrorTextTest, FollowsTheErrorCode) {
    // Several codes share one text; those without a text of their own show their number, as ENOSPC
    // does with 28.
    const std::pair<int, const char*> cases[] = {
        {ENOENT, "File not found"},         {ENOTDIR, "Invalid filename"},
        {ENAMETOOLONG, "Invalid filename"}, {EINVAL, "Invalid filename"},
        {EMFILE, "Too many open files"},    {ENFILE, "Too many open files"},
        {EACCES, "File access denied"},     {EPERM, "File access denied"},
        {EISDIR, "File access denied"},     {EROFS, "File access denied"},
        {ENOSPC, "I/O error 28"},           {EFBIG, "I/O error 27"},
    };
    // The expected text is made a std::string so that contents are compared, not pointers.
    for (const auto& [code, text] : cases)
        EXPECT_EQ(EInOutError(code).what(), std::string(text)) << code;
}

TEST(ErrorTextTest, ReportAddsAFullStopAfterBytesAboveIt) {
    // The last byte decides: "/" (0x2F) is above "." (0x2E) and gets a full stop, while "-"
    // (0x2D), ")" and a space do not. The 0xA9 that ends "é" in UTF-8 must count as 169; as a
    // signed char it would be negative and fall below. An empty message has no last byte and stays
    // empty.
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

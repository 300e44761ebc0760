// The source reader and the output file, on real files in a fresh folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Errors.h"
#include "OutputFile.h"
#include "SourceReader.h"
#include "TestSupport.h"

namespace splintra {
namespace {

using test::ScopedTempDir;

// Block sizes that put markers, line ends and 0x1A bytes across block boundaries.
const std::size_t kBlockSizes[] = {SourceReader::kMinBlockSize, 9, 11, 64 * 1024};

struct ReadCase {
    const char* name;
    std::string bytes;
    std::string data;                // what the blocks give
    std::vector<std::int64_t> cuts;  // of every marker
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class SourceReaderTest : public testing::TestWithParam<ReadCase> {};

TEST_P(SourceReaderTest, GivesTheDataInBlocksWithItsMarkers) {
    const ReadCase& c = GetParam();
    ScopedTempDir dir;
    test::writeFile(dir.file("in"), c.bytes);
    for (std::size_t blockSize : kBlockSizes) {
        SCOPED_TRACE(testing::Message() << "blocks of " << blockSize);
        SourceReader reader(blockSize);
        reader.open(dir.file("in"));
        EXPECT_EQ(reader.size(), static_cast<std::int64_t>(c.bytes.size()));
        std::string data;
        std::vector<std::int64_t> cuts;
        SourceBlock block;
        bool last = false;
        while (reader.next(block)) {
            ASSERT_FALSE(last) << "a block after the empty last one";
            EXPECT_EQ(block.offset, static_cast<std::int64_t>(data.size()));
            EXPECT_LE(block.bytes.size(), blockSize);
            data.append(block.bytes);
            for (const Marker& m : *block.markers) cuts.push_back(m.cut);
            last = block.bytes.empty();
        }
        EXPECT_TRUE(last);
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(cuts, c.cuts);
        EXPECT_FALSE(reader.next(block));
    }
}

INSTANTIATE_TEST_SUITE_P(
    ByteSequences, SourceReaderTest,
    testing::Values(ReadCase{"Empty", "", "", {}},
                    ReadCase{"Records",
                             "h<eoh>\r\na<eor>\r\nb<eor>",
                             "h<eoh>\r\na<eor>\r\nb<eor>",
                             {8, 16, 22}},
                    ReadCase{"BlanksAcrossBlocks",
                             "<eor>" + std::string(30, ' ') + "\nx",
                             "<eor>" + std::string(30, ' ') + "\nx",
                             {36}},
                    ReadCase{"EofByteEndsTheData", "a<eor>\n<e\x1Aor>\n", "a<eor>\n<e", {7}},
                    ReadCase{"EofByteSettlesAMarker", "a<eor>  \x1A\n", "a<eor>  ", {6}},
                    ReadCase{"EofByteFirst", "\x1A<eor>", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SourceReaderTest, ReadsRangesAndLineEndsAgain) {
    ScopedTempDir dir;
    const std::string bytes = "0123456789<eoh>abc\r\ndef\rghi\nxyz\x1A\r\n";
    test::writeFile(dir.file("in"), bytes);
    SourceReader reader(8);
    reader.open(dir.file("in"));
    std::string range;
    reader.copyRange(3, 25, [&](std::string_view s) { range.append(s); });
    EXPECT_EQ(range, bytes.substr(3, 22));
    const std::pair<std::int64_t, const char*> lineEnds[] = {
        {0, "\r\n"}, {18, "\r\n"}, {19, "\n"}, {20, "\r"}, {24, "\n"}, {28, ""}, {40, ""}};
    for (const auto& [from, lineEnd] : lineEnds)
        EXPECT_EQ(reader.lineEndFrom(from), lineEnd) << from;
}

TEST(SourceReaderTest, RefusesWhatIsNotARegularFile) {
    ScopedTempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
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

TEST(OutputFileTest, AppearsUnderItsNameOnlyWhenCommitted) {
    ScopedTempDir dir;
    OutputFile out(dir.file("out.adi"), 4);
    out.write("hello ");
    out.write("world, in more than one buffer");
    EXPECT_EQ(test::listFolder(dir.path()).count("out.adi"), 0u);
    out.commit();
    EXPECT_EQ(test::listFolder(dir.path()), std::set<std::string>{"out.adi"});
    EXPECT_EQ(test::readFile(dir.file("out.adi")), "hello world, in more than one buffer");
}

TEST(OutputFileTest, AnUncommittedFileLeavesNothing) {
    ScopedTempDir dir;
    test::writeFile(dir.file("out.adi"), "old");
    const int before = test::openDescriptors();
    {
        OutputFile out(dir.file("out.adi"));
        out.write("new");
    }
    EXPECT_EQ(test::listFolder(dir.path()), std::set<std::string>{"out.adi"});
    EXPECT_EQ(test::readFile(dir.file("out.adi")), "old");
    EXPECT_EQ(test::openDescriptors(), before);
}

TEST(OutputFileTest, ReplacesASymbolicLinkWithoutWritingItsTarget) {
    ScopedTempDir dir;
    test::writeFile(dir.file("target"), "keep");
    ASSERT_EQ(::symlink(dir.file("target").c_str(), dir.file("out.adi").c_str()), 0);
    OutputFile out(dir.file("out.adi"));
    out.write("new");
    out.commit();
    EXPECT_EQ(test::readFile(dir.file("target")), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("out.adi")));
    EXPECT_EQ(test::readFile(dir.file("out.adi")), "new");
}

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
    EXPECT_EQ(test::listFolder(dir.path()), std::set<std::string>{"out.adi"});
}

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

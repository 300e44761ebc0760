// The source reader, on real files in a fresh folder: blocks, markers, ranges read again.

#include <gtest/gtest.h>

#include "SourceReader.h"
#include "TestSupport.h"

namespace splintra {
namespace {

using test::ScopedTempDir;

// Block sizes that put markers, line ends and 0x1A bytes across block boundaries.
const std::size_t kBlockSizes[] = {SourceReader::kMinBlockSize, 9, 11, 64 * 1024};

// One row: the bytes of a file and what the reader must give for them at every block size. Cuts
// are offsets in the file, not in a block.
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
        // A new reader for each size; the row's cuts stay the same, so a marker split by a block
        // end must still come out once, at the same offset.
        SourceReader reader(blockSize);
        reader.open(dir.file("in"));
        EXPECT_EQ(reader.size(), static_cast<std::int64_t>(c.bytes.size()));
        std::string data;
        std::vector<std::int64_t> cuts;
        SourceBlock block;
        // The end is told by one empty block, which an empty file gives too; after it next() must
        // return false.
        bool last = false;
        while (reader.next(block)) {
            ASSERT_FALSE(last) << "a block after the empty last one";
            EXPECT_EQ(block.offset, static_cast<std::int64_t>(data.size()));
            EXPECT_LE(block.bytes.size(), blockSize);
            data.append(block.bytes);
            // The cuts are copied out at once, because the same block is filled again by the next
            // call.
            for (const Marker& m : *block.markers) cuts.push_back(m.cut);
            last = block.bytes.empty();
        }
        EXPECT_TRUE(last);
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(cuts, c.cuts);
        EXPECT_FALSE(reader.next(block));
    }
}

// In "Records" the cuts fall after the line ends: 1 + 5 + 2 = 8, then 16, then 22 at the end of
// the file. Blanks go with the marker before them, 5 + 30 + 1 = 36, but not when a 0x1A byte
// follows them: there the cut is 6 and the byte's own is 8. One literal is split because "b" would
// otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    ByteSequences, SourceReaderTest,
    testing::Values(
        ReadCase{"Empty", "", "", {}},
        ReadCase{
            "Records", "h<eoh>\r\na<eor>\r\nb<eor>", "h<eoh>\r\na<eor>\r\nb<eor>", {8, 16, 22}},
        ReadCase{"BlanksAcrossBlocks",
                 "<eor>" + std::string(30, ' ') + "\nx",
                 "<eor>" + std::string(30, ' ') + "\nx",
                 {36}},
        // A 0x1A byte outside values is marked at its offset; the data goes on.
        ReadCase{"EofByteIsMarked", "a<eor>\n<e\x1Aor>\n", "a<eor>\n<e\x1Aor>\n", {7, 9}},
        ReadCase{"EofByteSettlesAMarker", "a<eor>  \x1A\n", "a<eor>  \x1A\n", {6, 8}},
        ReadCase{"EofByteFirst", "\x1A<eor>", "\x1A<eor>", {0, 6}},
        ReadCase{"EofByteInAValue",
                 "<c:3>a\x1A"
                 "b<eor>",
                 "<c:3>a\x1A"
                 "b<eor>",
                 {13}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SourceReaderTest, ReadsRangesAndLineEndsAgain) {
    ScopedTempDir dir;
    const std::string bytes = "0123456789<eoh>abc\r\ndef\rghi\nxyz\x1A\r\n";
    test::writeFile(dir.file("in"), bytes);
    SourceReader reader(8);
    reader.open(dir.file("in"));
    std::string range;
    // The end is not included: 3 to 25 gives 22 bytes, over several blocks of 8.
    reader.copyRange(3, 25, [&](std::string_view s) { range.append(s); });
    EXPECT_EQ(range, bytes.substr(3, 22));
    // From 19 the search starts inside the CR LF and finds just the LF. From 28 it meets the 0x1A
    // at 31 first and gives nothing, as it does past the end, at 40.
    const std::pair<std::int64_t, const char*> lineEnds[] = {
        {0, "\r\n"}, {18, "\r\n"}, {19, "\n"}, {20, "\r"}, {24, "\n"}, {28, ""}, {40, ""}};
    for (const auto& [from, lineEnd] : lineEnds)
        EXPECT_EQ(reader.lineEndFrom(from), lineEnd) << from;
    // Lines end at CR LF, at a CR alone and at LF.
    const std::pair<std::int64_t, std::int64_t> lines[] = {{0, 1},  {18, 1}, {19, 1}, {20, 2},
                                                           {23, 2}, {24, 3}, {28, 4}, {31, 4}};
    for (const auto& [offset, line] : lines) EXPECT_EQ(reader.lineAt(offset), line) << offset;
}

}  // namespace
}  // namespace splintra

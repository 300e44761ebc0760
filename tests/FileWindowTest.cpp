// The window the check reads a log through, on real files in a fresh folder: every view holds
// the file's own bytes, however the walk moves, with parts small enough to cross often.

#include <gtest/gtest.h>

#include <random>

#include "FileWindow.h"
#include "InputFile.h"
#include "TestSupport.h"

namespace splintra {
namespace {

using test::ScopedTempDir;

// With parts of 16 bytes, the 100-byte file takes six whole parts and a rest of 4.
constexpr std::size_t kPart = 16;
// A view of up to 8 bytes must come whole wherever it starts, unless the file ends first; a longer
// request may get less.
constexpr std::size_t kKeep = 8;

struct Request {
    std::int64_t offset;
    std::size_t want;
};

struct WalkCase {
    const char* name;
    std::vector<Request> requests;
};

// GoogleTest prints a failing case through this; otherwise the parameter would show as raw bytes.
void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

// 100 bytes, each a different one of its neighbours: a view from the wrong place shows.
std::string fileBytes() {
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += static_cast<char>('!' + i % 90);
    return bytes;
}

void expectView(FileWindow& window, const std::string& bytes, const Request& r) {
    SCOPED_TRACE(testing::Message() << "at " << r.offset << " wanting " << r.want);
    const std::string_view view = window.bytesAt(r.offset, r.want);
    const auto offset = static_cast<std::size_t>(r.offset);
    // At the end or past it the view must be empty. Returning here also keeps the unsigned
    // subtraction below from wrapping, as 100 - 500 would, and substr() from throwing.
    if (offset >= bytes.size()) {
        EXPECT_TRUE(view.empty());
        return;
    }
    // The view may be longer or shorter than asked, so only its least length is fixed: at 94
    // wanting 1000, min(1000, 8, 6) gives 6 bytes.
    EXPECT_GE(view.size(), std::min(std::min(r.want, kKeep), bytes.size() - offset));
    EXPECT_EQ(view, std::string_view(bytes).substr(offset, view.size()));
}

class FileWindowTest : public testing::TestWithParam<WalkCase> {};

TEST_P(FileWindowTest, ViewsHoldTheFilesBytes) {
    ScopedTempDir dir;
    const std::string bytes = fileBytes();
    test::writeFile(dir.file("in"), bytes);
    InputFile file;
    file.open(dir.file("in"));
    FileWindow window(file, kPart, kKeep);
    // One window serves the whole walk, so each request meets what the earlier ones left in it.
    for (const Request& r : GetParam().requests) expectView(window, bytes, r);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, FileWindowTest,
    testing::Values(WalkCase{"ForwardAByteAtATime",
                             [] {
                                 std::vector<Request> r;
                                 // The last step, at 100, is the end itself and expects an empty
                                 // view.
                                 for (std::int64_t i = 0; i <= 100; ++i) r.push_back({i, 1});
                                 return r;
                             }()},
                    WalkCase{"EachStepReachingIntoTheNextPart",
                             [] {
                                 std::vector<Request> r;
                                 // Offsets 10, 26 and so on to 90: bytes 10 to 17 straddle the
                                 // boundary at 16, and each later step straddles the next one.
                                 for (std::int64_t i = 10; i < 100; i += 16)
                                     r.push_back({i, kKeep});
                                 return r;
                             }()},
                    WalkCase{"BackToWhatWasCarriedOver",
                             {{12, 8}, {14, 4}, {20, 8}, {15, 1}, {9, 8}}},
                    WalkCase{"FarBackAndOnAgain", {{60, 8}, {90, 8}, {3, 8}, {30, 8}, {95, 8}}},
                    WalkCase{"AheadOverSeveralParts", {{0, 8}, {70, 8}, {71, 8}, {99, 8}}},
                    WalkCase{"MoreThanItKeeps", {{5, 1000}, {14, 1000}, {94, 1000}}},
                    WalkCase{"AtAndPastTheEnd", {{99, 8}, {100, 8}, {500, 8}, {98, 1}}},
                    WalkCase{"AnywhereAtRandom",
                             [] {
                                 // The fixed seed repeats the same walk in each run. Offsets reach
                                 // 103, a little past the end, and wants run from 0 to 11, so some
                                 // ask for nothing and some for more than kKeep.
                                 std::mt19937 random(7);
                                 std::vector<Request> r;
                                 for (int i = 0; i < 2000; ++i)
                                     r.push_back({static_cast<std::int64_t>(random() % 104),
                                                  static_cast<std::size_t>(random() % 12)});
                                 return r;
                             }()}),
    [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace splintra

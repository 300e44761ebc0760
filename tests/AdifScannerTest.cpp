/*
 * Checks that the scanner reports the same markers and watched fields however its input is cut
 * into pieces. The marker tests feed a fresh scanner through one helper, which restarts each piece
 * at the offset the scanner gives, finishes the stream and reduces the result to comparable
 * values. Short inputs are compared with positions worked out by hand, a long generated log with
 * those of a separate model. The watched-name tests run the scanner themselves and keep only the
 * field values, to see which name of the list was matched.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "AdifScanner.h"
#include "LogModel.h"

namespace splintra {

namespace {

// A marker as the tables give it.
struct Mark {
    MarkerKind kind;
    // Offset just past the marker's ">", counted from the start of the stream: 6 for "h<eoh>".
    std::int64_t end;
    // Equals end unless only blanks and a line end follow. In "<eor> \t\r\nx" the marker ends at 5
    // and the cut is at 9, after the line feed.
    std::int64_t cut;
    // True where a line end was taken in with the marker, even a lone CR; blanks with no line end
    // after them leave it false and the cut at end.
    bool wholeLine;
    bool operator==(const Mark&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison shows readable
// markers instead of raw bytes.
void PrintTo(const Mark& m, std::ostream* os) {
    *os << (m.kind == MarkerKind::HeaderEnd ? "<eoh>" : "<eor>") << " end " << m.end << " cut "
        << m.cut << (m.wholeLine ? " whole line" : "");
}

// Scans `bytes` in pieces of `pieceSize`, each starting where the scanner asks; the markers.
std::vector<Mark> scanInPieces(const std::string& bytes, std::size_t pieceSize) {
    AdifScanner scanner;
    // A single piece does not show where the stream stops, so the total is given first; the cases
    // with a length past the end turn on it.
    scanner.setDataEnd(static_cast<std::int64_t>(bytes.size()));
    std::vector<Marker> found;
    // The scanner chooses where the next piece starts, so adding pieceSize to the position would
    // be wrong. The loop ends only if each scan moves offset() on.
    for (auto at = std::size_t{0}; at < bytes.size();
         at = static_cast<std::size_t>(scanner.offset()))
        scanner.scan(std::string_view(bytes).substr(at, pieceSize), found);
    // Must be read before finish(), which sets the offset back to 0.
    EXPECT_EQ(scanner.offset(), static_cast<std::int64_t>(bytes.size()));
    // Given the same vector, so that markers settled only by the end of the data follow the
    // earlier ones.
    scanner.finish(found);
    EXPECT_EQ(scanner.offset(), 0);  // ready for the next stream
    std::vector<Mark> marks;
    for (const Marker& m : found) marks.push_back({m.kind, m.end, m.cut, m.wholeLine});
    return marks;
}

constexpr MarkerKind H = MarkerKind::HeaderEnd;
constexpr MarkerKind R = MarkerKind::RecordEnd;

// One input with all the markers it must give, in stream order; an empty list means that none may
// be found.
struct ScanCase {
    const char* name;
    std::string bytes;
    std::vector<Mark> markers;
};

void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.name;
}

// Every case is scanned whole and in pieces of every size from 1 byte up; then once more with
// text after it, which makes it long enough for the scanner's path over whole 64-byte steps.
class AdifScannerTest : public testing::TestWithParam<ScanCase> {};

// Both texts share one list of expected markers, so a new case must stay right with 200 "x" after
// it. A length meant to run past the end has to exceed those bytes too, as 5000 does.
TEST_P(AdifScannerTest, FindsTheMarkersWhateverThePieces) {
    const ScanCase& c = GetParam();
    for (const std::string& bytes : {c.bytes, c.bytes + std::string(200, 'x')}) {
        // The last size is one more than the text, so a piece may also be larger than what is
        // left. For the empty text this gives one round, in which scan() is never called and only
        // finish() runs.
        for (std::size_t pieceSize = 1; pieceSize <= bytes.size() + 1; ++pieceSize) {
            SCOPED_TRACE(testing::Message() << bytes.size() << " bytes in pieces of " << pieceSize);
            EXPECT_EQ(scanInPieces(bytes, pieceSize), c.markers);
        }
    }
}

// Positions can be counted by hand. In "<COMMENT:5><eor> <eor>" the tag takes 11 bytes and the
// value ends at 16 before a blank, so the length holds and only the marker ending at 22 counts.
// With "x" in place of that blank the length is wrong, reading goes on at byte 11, and the markers
// ending at 16 and 22 both count.
INSTANTIATE_TEST_SUITE_P(
    Tags, AdifScannerTest,
    testing::Values(
        ScanCase{"BareMarkers", "h<eoh>a<eor>", {{H, 6, 6, false}, {R, 12, 12, false}}},
        ScanCase{"AnyLetterCase",
                 "<EoH><eOR><EOR>",
                 {{H, 5, 5, false}, {R, 10, 10, false}, {R, 15, 15, false}}},
        ScanCase{"BlanksAndLineEndJoinTheMarker",
                 "<eor> \t\r\nx<eor>\ny<eor>\rz",
                 {{R, 5, 9, true}, {R, 15, 16, true}, {R, 22, 23, true}}},
        ScanCase{"TextAfterBlanksDoesNot",
                 "<eor>  x\r\n<eor><CALL:1>A",
                 {{R, 5, 5, false}, {R, 15, 15, false}}},
        ScanCase{"CrAtTheEnd", "<eor> \r", {{R, 5, 7, true}}},
        ScanCase{"BlanksAtTheEnd", "<eor>  ", {{R, 5, 5, false}}},
        ScanCase{"MarkerDataIsSkipped", "<COMMENT:5><eor> <eor>", {{R, 22, 22, false}}},
        // A length that is wrong (no blank or "<" after the value) and takes in a whole tag:
        // the reading goes on at that tag.
        ScanCase{"LengthIntoAMarker",
                 "<COMMENT:5><eor>x<eor>",
                 {{R, 16, 16, false}, {R, 22, 22, false}}},
        ScanCase{"LengthSwallowingAnEorLine",
                 "<NOTES:9>ab<eor>\r\ncd<eor>",
                 {{R, 16, 18, true}, {R, 25, 25, false}}},
        ScanCase{"LengthIntoATagThatRunsPastTheValue", "<A:3>x<B:1>y<eor>", {{R, 17, 17, false}}},
        ScanCase{"WrongLengthWithNoTagInside", "<CALL:3>K1AB<eor>", {{R, 17, 17, false}}},
        ScanCase{"WrongLengthBeforeAnEndOfFileMark",
                 "<A:1>ab<eor>\x1a<eor>",
                 {{R, 12, 12, false}, {R, 18, 18, false}}},
        ScanCase{"HeaderFieldHoldingEoh", "<PROGRAMID:5><eoh> <eoh>\r\n", {{H, 24, 26, true}}},
        ScanCase{"TypeIndicator", "<QSO_DATE:8:D>20240105<eor>", {{R, 27, 27, false}}},
        ScanCase{"EmptyTypeIndicator", "<A:2:>ab<eor>", {{R, 13, 13, false}}},
        ScanCase{"AnglesInData", "<NOTES:9>a<b>c<d>e<eor>", {{R, 23, 23, false}}},
        ScanCase{"DataHoldsLineEnds", "<NOTES:7>\r\n<eor>\n<eor>\n", {{R, 22, 23, true}}},
        ScanCase{"ZeroLength", "<A:0><eor>", {{R, 10, 10, false}}},
        // A length past the end cannot be honoured: the value ends at the next tag.
        ScanCase{"LengthPastTheEnd", "<A:5000>x<eor>", {{R, 14, 14, false}}},
        ScanCase{"LengthPastTheEndWithTextOnly", "<A:5000>x eor", {}},
        ScanCase{"DigitsOverflowing", "<A:99999999999999999999999>x<eor>", {{R, 33, 33, false}}},
        ScanCase{"NotTagsAreText", "<><:1>x<a:>b<a:1x>c<a:1:b:c>d<eor", {}},
        ScanCase{"LengthWithLetters",
                 "<A:1x><eor><A:x><eor><A:x1><eor>",
                 {{R, 11, 11, false}, {R, 21, 21, false}, {R, 32, 32, false}}},
        ScanCase{"BrokenTagsLeaveMarkersFound",
                 "<:1><eor><a\n<eor><a:1:<eor>",
                 {{R, 9, 9, false}, {R, 17, 17, false}, {R, 27, 27, false}}},
        ScanCase{"MarkerNeedsExactName", "<eorx><eo r><eo><eor:0><eoh:1>x", {}},
        ScanCase{"LongName", "<" + std::string(40, 'N') + ":3>abc<eor>", {{R, 52, 52, false}}},
        ScanCase{"NameOfTwentyBytes",
                 "<" + std::string(20, 'N') + ":13><eor>x<eor>ab<eor>",
                 {{R, 43, 43, false}}},
        ScanCase{"LongDataHoldingMarkers",
                 [] {
                     // The tag takes 10 bytes and eighteen markers of 5 bytes fill the value of 90
                     // exactly. It ends at 100, right before a "<", so only the last marker
                     // counts, ending at 105.
                     std::string bytes = "<NOTES:90>";
                     for (int i = 0; i < 18; ++i) bytes += "<eor>";
                     return bytes + "<eor>";
                 }(),
                 {{R, 105, 105, false}}},
        ScanCase{"TabAndHighBytesInNames",
                 "<A\tB:5><eor> x<\xC3\x89:5><eor> y<eor>",
                 {{R, 32, 32, false}}},
        ScanCase{"LineEndsInNamesAreNoTags",
                 "<A\nB:5><eor>x<A\rB:1><eor>",
                 {{R, 12, 12, false}, {R, 25, 25, false}}},
        ScanCase{"DigitLookalikesInLengths",
                 "<A:;><eor><A:1?><eor>",
                 {{R, 10, 10, false}, {R, 21, 21, false}}},
        ScanCase{"LessThanBeforeTag", "a<<<eor>", {{R, 8, 8, false}}}, ScanCase{"Nothing", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Long runs of records put tags, data and markers at every place of the scanner's 64-byte
// steps; whole and in pieces, it finds what the model finds.
TEST(AdifScannerLongTest, AgreesWithTheModelAcrossLongRuns) {
    // The first <eoh> is the value of PROGRAMID; the second ends the header at 31, with the cut at
    // 33 after the line end.
    std::string log = "header <PROGRAMID:5><eoh> <eoh>\r\n";
    // The cycles 37, 26, 5, 7 and 3 share no factor, so no mix of value, fields and line end comes
    // back within the 400 rounds.
    for (int i = 0; i < 400; ++i) {
        const std::string value(static_cast<std::size_t>(i % 37), static_cast<char>('a' + i % 26));
        log += "<CALL:" + std::to_string(value.size()) + ">" + value;
        // The value "a<eor>b" is exactly 7 bytes with a blank after it, so its marker is data.
        log += (i % 5 == 0) ? " <COMMENT:7:S>a<eor>b " : " ";
        // Twelve bytes end just before the ">" of the second marker, so the length is wrong.
        // Reading goes on at <EOR>, and both markers count as record ends.
        log += (i % 7 == 0) ? "<NOTES:12>x<EOR>\r\n<eor>y" : "<A:0>";
        // One form takes its line end into the cut; in the other, text follows the blank, so the
        // cut stays at the marker.
        log += (i % 3 == 0) ? "<EOR>\r\n" : "<eor> <x>";
    }
    std::vector<Mark> expected;
    for (const model::Mark& m : model::marks(log)) {
        expected.push_back({m.recordEnd ? MarkerKind::RecordEnd : MarkerKind::HeaderEnd,
                            static_cast<std::int64_t>(m.end), static_cast<std::int64_t>(m.cut),
                            m.wholeLine});
    }
    // Two empty lists would compare equal and prove nothing. Each round closes with a record end
    // and the header adds one more, so at least 401 are due.
    ASSERT_GT(expected.size(), 400u);
    // Single bytes cut every tag and marker apart, while the full size makes no cut at all.
    for (std::size_t pieceSize :
         {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{1000}, log.size()}) {
        SCOPED_TRACE(testing::Message() << "pieces of " << pieceSize);
        EXPECT_EQ(scanInPieces(log, pieceSize), expected);
    }
}

// A watched field is one whose name equals a watched name but for the case of ASCII letters.
struct WatchCase {
    const char* name;
    // A name's position here is the number the scanner must report. The rows give these names in
    // small letters and vary the case in the tag only.
    std::vector<std::string> watched;
    std::string tagName;
    int index;  // -1: none
};

void PrintTo(const WatchCase& c, std::ostream* os) {
    *os << c.name;
}

class WatchedNamesTest : public testing::TestWithParam<WatchCase> {};

// Each text holds a single field, whose value "ab" is followed by a blank so that its length
// holds. The outcome is therefore one index or none.
TEST_P(WatchedNamesTest, FieldsAreWatchedByTheirWholeNameInAnyCase) {
    const WatchCase& c = GetParam();
    // Alone, at the end of a piece, and with bytes after it, where the tag is read in one go.
    const std::string field = "<" + c.tagName + ":2>ab <eor>";
    // The 61 blanks put "<" at offset 61, so the name or the colon after it crosses the 64-byte
    // boundary.
    for (const std::string& bytes : {field, field + std::string(200, 'x'),
                                     std::string(61, ' ') + field + std::string(200, 'x')}) {
        for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{5}, bytes.size()}) {
            SCOPED_TRACE(testing::Message() << bytes.size() << " bytes in pieces of " << pieceSize);
            AdifScanner scanner;
            // The names are set before the first scan, so the very first tag can already match.
            scanner.watchFields(c.watched);
            std::vector<Marker> found;
            for (auto at = std::size_t{0}; at < bytes.size();
                 at = static_cast<std::size_t>(scanner.offset()))
                scanner.scan(std::string_view(bytes).substr(at, pieceSize), found);
            scanner.finish(found);
            std::vector<int> fields;
            // The closing <eor> is reported in the same vector and has to be left out.
            for (const Marker& m : found)
                if (m.kind == MarkerKind::FieldValue) fields.push_back(m.field);
            // Comparing whole lists also catches a field reported twice because a piece ended
            // inside it.
            EXPECT_EQ(fields, c.index < 0 ? std::vector<int>{} : std::vector<int>{c.index});
        }
    }
}

// The order matters: rows expect "qso_date" at 1, "time_on" at 2 and "mode" at 5.
const std::vector<std::string> kCheckNames = {"call", "qso_date", "time_on",
                                              "band", "freq",     "mode"};
// Sixteen bytes; one row changes only the last of them, so a comparison that stops early would
// fail.
const std::string kSixteen = "abcdefghijklmnop";
// Twenty short names: the lookup keeps only so many at hand.
const std::vector<std::string> kTwentyNames = [] {
    std::vector<std::string> names;
    // Gives "f0" to "f19", where "f1" begins ten longer names and "F20" begins like "f2", so a
    // match on the start alone would show.
    for (int i = 0; i < 20; ++i) names.push_back("f" + std::to_string(i));
    return names;
}();
// Twenty bytes, again paired with a tag that differs in the last byte only.
const std::string kTwenty = "station_callsign_two";

// "_" and DEL differ by 0x20, as do "@" and the backtick, just like a capital and its small
// letter; folding case by that bit alone would mix them up. The literal with \x7f is split because
// the D and A after it would be read as more hex digits.
INSTANTIATE_TEST_SUITE_P(
    Names, WatchedNamesTest,
    testing::Values(WatchCase{"Capitals", kCheckNames, "QSO_DATE", 1},
                    WatchCase{"MixedCase", kCheckNames, "Time_On", 2},
                    WatchCase{"LastOfTheList", kCheckNames, "mode", 5},
                    WatchCase{"OneByteShort", kCheckNames, "CAL", -1},
                    WatchCase{"OneByteLonger", kCheckNames, "CALLS", -1},
                    WatchCase{"SameFirstByteAndSize", kCheckNames, "BANK", -1},
                    // Only letters have a case: "_" is not DEL, "@" is not "`".
                    WatchCase{"DelIsNoUnderscore", kCheckNames,
                              "QSO\x7f"
                              "DATE",
                              -1},
                    WatchCase{"BacktickIsNoAt", {"a@b"}, "A`B", -1},
                    WatchCase{"AtItself", {"a@b"}, "A@B", 0},
                    WatchCase{"TwoNamesAlike", {"cont", "call"}, "CALL", 1},
                    WatchCase{"TwoNamesAlikeFirst", {"cont", "call"}, "Cont", 0},
                    WatchCase{"TwoNamesAlikeNeither", {"cont", "call"}, "COLL", -1},
                    WatchCase{"SixteenBytes", {kSixteen}, "ABCDEFGHIJKLMNOP", 0},
                    WatchCase{"SixteenBytesLastDiffers", {kSixteen}, "ABCDEFGHIJKLMNOQ", -1},
                    WatchCase{"TwentyBytes", {"call", kTwenty}, "STATION_CALLSIGN_TWO", 1},
                    WatchCase{"TwentyBytesLastDiffers", {kTwenty}, "STATION_CALLSIGN_TWX", -1},
                    WatchCase{"ManyNamesFirst", kTwentyNames, "F0", 0},
                    WatchCase{"ManyNamesLast", kTwentyNames, "f19", 19},
                    WatchCase{"ManyNamesNone", kTwentyNames, "F20", -1},
                    WatchCase{"NoneWatched", {}, "CALL", -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace splintra

// Lines as the check and the warnings count them, given in pieces of any size.

#include <gtest/gtest.h>

#include <string>

#include "LineCount.h"

namespace splintra {
namespace {

// The line and column of each byte, by the rule: a line ends at LF, at CR LF and at a CR alone.
struct Place {
    std::int64_t line, column;
    bool operator==(const Place&) const = default;
};

std::vector<Place> modelPlaces(const std::string& text) {
    std::vector<Place> places;
    std::int64_t line = 1, column = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        places.push_back({line, column});
        const bool ends =
            text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
        if (ends) {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    places.push_back({line, column});  // the byte after the last
    return places;
}

// Counts the text up to each byte in pieces of `piece` bytes, and compares with the model.
void expectEveryPlace(const std::string& text, std::size_t piece) {
    const std::vector<Place> expected = modelPlaces(text);
    for (std::size_t at = 0; at <= text.size(); ++at) {
        LineCount lines;
        for (std::size_t from = 0; from < at; from += piece)
            lines.feed(text.data() + from, std::min(piece, at - from));
        const char next = at < text.size() ? text[at] : '\0';
        ASSERT_EQ((Place{lines.line(next), lines.column(next)}), expected[at])
            << "byte " << at << " in pieces of " << piece;
    }
}

TEST(LineCountTest, EveryByteInPiecesOfEverySize) {
    const std::string text = "ab\r\ncd\ref\n\n\r\r\n<CALL:4>K1AB <eor>\r\n" + std::string(40, 'x') +
                             "\r" + std::string(17, 'y') + "\r\n\r\n\n" + std::string(9, 'z') +
                             "\r";
    for (std::size_t piece = 1; piece <= text.size(); ++piece) expectEveryPlace(text, piece);
}

// Line ends thick and thin over several hundred bytes, so that they fall on every edge of the
// bulk steps, a CR at one step's end and its LF at the next's start among them.
TEST(LineCountTest, LineEndsAtEveryPlaceOfLongPieces) {
    std::string text;
    std::uint32_t state = 12345;
    for (int i = 0; i < 700; ++i) {
        state = state * 1103515245 + 12345;
        const unsigned pick = (state >> 16) % (i < 350 ? 4 : 40);
        text += pick == 0 ? '\r' : pick == 1 ? '\n' : 'x';
    }
    for (const std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{64},
                                    std::size_t{65}, std::size_t{129}, text.size()})
        expectEveryPlace(text, piece);
}

}  // namespace
}  // namespace splintra

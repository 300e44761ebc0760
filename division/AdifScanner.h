#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace splintra {

/// What a Marker is: an ADIF marker, the value of a field being watched, or a 0x1A byte outside
/// field values, the end-of-file mark of old DOS files.
enum class MarkerKind : std::uint8_t { HeaderEnd, RecordEnd, FieldValue, EndOfFileMark };

/// An `<eoh>` or `<eor>` found in the data, with where a cut after it goes; or, for a watched
/// field, where its value lies: from `end` to `cut` (which may lie past the data's end); or, for
/// an end-of-file mark, its offset in `end` and `cut`.
struct Marker {
    MarkerKind kind;
    std::int64_t end;  ///< offset right after the marker's ">"
    /// Where a cut after the marker goes: when only blanks (space, tab) follow it up to a line
    /// end, right after that line end; otherwise `end`.
    std::int64_t cut;
    /// True when `cut` lies after a line end, false when it equals `end`.
    bool wholeLine;
    std::uint8_t field = 0;  ///< with FieldValue: the field's index in the watched names
};

/// Finds ADIF markers in a byte stream given in pieces of any size.
///
/// At each "<" a tag is `<NAME>`, `<NAME:LEN>` or `<NAME:LEN:TYPE>`: NAME one or more bytes other
/// than ":", "<", ">", CR and LF; LEN one or more decimal digits; TYPE any bytes other than those
/// five. LEN bytes of field data follow a tag with a length; they are skipped, never searched. A
/// "<" that starts no such tag is an ordinary byte. The markers are `<eoh>` and `<eor>` in any
/// letter case, without a length.
class AdifScanner {
  public:
    /// The end-of-file mark of old DOS files.
    static constexpr char kEndOfFileMark = 0x1A;
    /// Whether the byte ends a tag's name or type: ":", "<", ">", CR or LF.
    static bool endsName(char c) { return kNameEnds[static_cast<unsigned char>(c)]; }
    /// Whether the five bytes at `p` are an `<eor>`, in any letter case.
    static bool isRecordEnd(const char* p) {
        // OR-ing 0x20 lower-cases an ASCII letter; for "e", "o" and "r" no other byte gives the
        // same.
        return p[0] == '<' && (p[1] | 0x20) == 'e' && (p[2] | 0x20) == 'o' &&
               (p[3] | 0x20) == 'r' && p[4] == '>';
    }

    /// Also reports the value of every field with one of these names (in any letter case).
    void watchFields(const std::vector<std::string>& names);

    /// Scans the next piece of the stream; appends the markers whose cut it settles to `out`.
    /// A marker is settled once the first byte after its blanks has been seen.
    void scan(std::string_view piece, std::vector<Marker>& out);
    /// The same, and each 0x1A byte outside field values comes as an EndOfFileMark marker,
    /// after the markers its byte settles.
    void scanMarkingEndOfFile(std::string_view piece, std::vector<Marker>& out);
    /// At the end of the data: settles a marker still waiting (its cut is then its end, or just
    /// after a final CR). The scanner then starts afresh at offset 0.
    void finish(std::vector<Marker>& out);

    /// Whether the next byte to be scanned lies inside a field's value.
    bool insideValue() const { return state_ == State::Data; }
    /// The end of a marker that is still to be settled, or -1.
    std::int64_t unsettledEnd() const { return waiting() ? markerEnd_ : -1; }
    /// The stream offset after the bytes scanned so far.
    std::int64_t offset() const { return offset_; }

  private:
    static constexpr std::array<bool, 256> kNameEnds = [] {
        std::array<bool, 256> table{};
        for (unsigned char c : {':', '<', '>', '\r', '\n'}) table[c] = true;
        return table;
    }();

    enum class State : std::uint8_t { Text, Name, Length, Type, Data, AfterMarker, AfterMarkerCR };

    bool waiting() const { return state_ == State::AfterMarker || state_ == State::AfterMarkerCR; }
    const char* scanText(const char* p, const char* end, const char* base);
    bool readTagAt(const char* q, const char* end, const char* base, const char*& resume,
                   const char*& stop);
    const char* stepTag(const char* p, const char* end, const char* base);
    const char* afterMarker(const char* p, const char* end, const char* base,
                            std::vector<Marker>& out);
    void fieldRead(std::string_view name, std::int64_t valueStart, std::uint64_t length);

    State state_ = State::Text;
    std::int64_t offset_ = 0;   // stream offset of the current piece's first byte
    std::uint64_t length_ = 0;  // LEN of the tag being read, then the field bytes left to skip
    std::uint32_t nameLength_ = 0;
    bool hasDigits_ = false;
    char name_[3] = {};                 // the name's first three bytes
    std::string longName_;              // the whole name, when fields are watched
    std::vector<std::string> watched_;  // lower-cased
    // By a name's first byte: bit n set for a watched name of n bytes (63: longer) that starts
    // with that byte in either case. Most tags are told apart from the watched ones by it alone.
    std::array<std::uint64_t, 256> watchedLengths_{};
    static std::uint64_t lengthBit(std::size_t n) {
        return std::uint64_t{1} << std::min<std::size_t>(n, 63);
    }
    // The quick test on the scan paths before fieldRead(), which makes the exact one.
    bool mayBeWatched(const char* name, std::size_t size) const {
        return (watchedLengths_[static_cast<unsigned char>(name[0])] & lengthBit(size)) != 0;
    }
    std::vector<Marker>* out_ = nullptr;  // where the piece being scanned puts its markers
    MarkerKind markerKind_ = MarkerKind::RecordEnd;
    std::int64_t markerEnd_ = 0;
};

}  // namespace splintra

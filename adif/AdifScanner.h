#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace splintra {

/// What a Marker is: an ADIF marker; a field's value; a 0x1A byte outside field values, the
/// end-of-file mark of old DOS files; or a tag that starts with a name and a ":" but is no
/// field.
enum class MarkerKind : std::uint8_t { HeaderEnd, RecordEnd, FieldValue, EndOfFileMark, BadTag };

/// Something the scanner found, in stream offsets.
struct Marker {
    /// FieldValue: its length runs into the next tag, which starts at `cut`.
    static constexpr std::uint8_t kIntoNextTag = 1;
    /// FieldValue: its length runs past the end of the data.
    static constexpr std::uint8_t kPastEnd = 2;
    /// BadTag: it closes with a ">" on its line (its length is no number); else it never does.
    static constexpr std::uint8_t kCloses = 4;
    /// FieldValue: a byte other than a blank or "<" follows the value at its length, and no tag
    /// inside it explains that.
    static constexpr std::uint8_t kLonger = 8;
    /// FieldValue, in a check or a mending: the value, at its length, holds a whole `<eor>`,
    /// whose "<" is at `nextEnd`; two QSOs may have run together in one record.
    static constexpr std::uint8_t kHoldsRecordEnd = 16;
    /// FieldValue: the field is none of the watched ones.
    static constexpr std::uint8_t kUnwatched = 0xFF;

    MarkerKind kind;
    /// `<eoh>`, `<eor>`: true when `cut` lies after a line end, false when it equals `end`.
    bool wholeLine = false;
    std::uint8_t field = 0;  ///< FieldValue: the field's index in the watched names
    std::uint8_t flags = 0;  ///< see above
    std::int64_t start = 0;  ///< the tag's "<"; for an end-of-file mark, its offset
    std::int64_t end = 0;    ///< right after the tag's ">": for a field, where its value starts
    /// `<eoh>`, `<eor>`: where a cut after the marker goes: when only blanks (space, tab) follow
    /// it up to a line end, right after that line end; otherwise `end`. FieldValue: where the
    /// value as read ends (past the data with kPastEnd). BadTag: right after its ">", or where
    /// it stops (a "<", CR, LF or the data's end). EndOfFileMark: its offset.
    std::int64_t cut = 0;
    /// FieldValue with kIntoNextTag: right after that tag's ">"; with kHoldsRecordEnd: the "<" of
    /// the `<eor>` in it. EndOfFileMark, `<eoh>`, `<eor>`: the fields read before it.
    std::int64_t nextEnd = 0;
};

/// Reads ADIF from a byte stream given in pieces of any size: the one reader of the format.
///
/// At each "<" a tag is `<NAME>`, `<NAME:LEN>` or `<NAME:LEN:TYPE>`: NAME one or more bytes other
/// than ":", "<", ">", CR and LF; LEN one or more decimal digits; TYPE any bytes other than those
/// five. A "<" that starts no such tag is an ordinary byte. The markers are `<eoh>` and `<eor>` in
/// any letter case, without a length.
///
/// LEN bytes of value follow a tag with a length; they are skipped, not searched, when a blank,
/// a "<" or the data's end follows them (a check or a mending searches them for an `<eor>`: see
/// kHoldsRecordEnd). When another byte follows, or the value runs past the data's end, the
/// length is wrong: if a
/// "<" inside the value starts a field or a marker, the first such is where the reading goes on
/// (the value ends there); otherwise the value ends at its length as usual. Telling this may take
/// the scanner back over the value: see offset().
class AdifScanner {
  public:
    /// The end-of-file mark of old DOS files.
    static constexpr char kEndOfFileMark = 0x1A;
    /// Whether the byte ends a tag's name or type: ":", "<", ">", CR or LF.
    static bool endsName(char c) { return kNameEnds[static_cast<unsigned char>(c)]; }
    /// Whether the byte may follow a value whose length is right: a blank or "<".
    static bool endsValue(char c) { return kValueEnds[static_cast<unsigned char>(c)]; }
    /// Whether the five bytes at `p` are an `<eor>`, in any letter case.
    static bool isRecordEnd(const char* p) {
        // OR-ing 0x20 lower-cases an ASCII letter; for "e", "o" and "r" no other byte gives the
        // same.
        return p[0] == '<' && (p[1] | 0x20) == 'e' && (p[2] | 0x20) == 'o' &&
               (p[3] | 0x20) == 'r' && p[4] == '>';
    }

    /// Also reports the value of every field with one of these names (in any letter case), as
    /// a FieldValue with the name's index.
    void watchFields(const std::vector<std::string>& names);
    /// Also reports what a check of the log reads: every BadTag, and every field (the unwatched
    /// with Marker::kUnwatched) but those with a plain value (printable ASCII, no "<", a blank or
    /// "<" after it) that are not the first tag after a marker or the stream's start.
    void reportEveryTag(bool every) { everyTag_ = every; }
    /// Also reports what a mending of the log needs: every BadTag, and every field whose length
    /// is wrong (a FieldValue with flags; the unwatched with Marker::kUnwatched).
    void reportFaults(bool faults) { faults_ = searchesFaults_ = faults; }
    /// Also reports, at little cost, the faults a division tells of: as reportFaults(), but
    /// without searching a value whose length is right for a record end inside it
    /// (Marker::kHoldsRecordEnd).
    void flagFaults(bool faults) {
        faults_ = faults;
        searchesFaults_ = false;
    }
    /// The stream's size, when it is known before its end: a length that runs past it is wrong,
    /// and its value is read as any wrong one (it ends at the first field or marker inside; with
    /// none, at the data's end, with kPastEnd). Unknown (-1): such a value ends with the data.
    void setDataEnd(std::int64_t end) { dataEnd_ = end; }
    /// Whether `bytes` start with a field's tag or a marker.
    static bool startsTag(std::string_view bytes);

    /// Scans the next piece of the stream, which starts at offset(); appends the markers it
    /// settles to `out`. A marker is settled once the first byte after its blanks has been
    /// seen; a value once the byte after it has. The scan may stop early and go back: then
    /// offset() lies before the piece's end, and the next piece must start there.
    void scan(std::string_view piece, std::vector<Marker>& out);
    /// The same, and each 0x1A byte outside field values comes as an EndOfFileMark marker,
    /// after the markers its byte settles.
    void scanMarkingEndOfFile(std::string_view piece, std::vector<Marker>& out);
    /// Reads up to `size` bytes of the stream at `offset` into `buffer`; 0 at its end.
    using ReadBack =
        std::function<std::size_t(std::int64_t offset, char* buffer, std::size_t size)>;
    /// Scans a block that starts at offset() with scanMarkingEndOfFile(), going back over
    /// earlier bytes, read again by `readBack`, wherever the scan asks for it.
    void scanBlock(std::string_view block, std::vector<Marker>& out, const ReadBack& readBack);
    /// At the end of the data: settles what is still waiting (a marker's cut is then its end,
    /// or just after a final CR). The scanner then starts afresh at offset 0.
    void finish(std::vector<Marker>& out);

    /// Whether the next byte to be scanned lies inside a field's value.
    bool insideValue() const {
        return state_ == State::Data || state_ == State::ValueEnd || state_ == State::Probe ||
               probing_;
    }
    /// The earliest offset that a cut may yet lie right after, or -1 when none is pending: the
    /// end of a marker still to be settled, or the start of a value still to be settled.
    std::int64_t holdFrom() const;
    /// The stream offset where the next piece must start.
    std::int64_t offset() const { return offset_; }
    /// The fields read so far, their lengths past the end included.
    std::int64_t fieldsRead() const { return fieldsRead_; }
    /// After finish(): the offset of the "<" of a tag the data ended inside, or -1.
    std::int64_t endedInsideTag() const { return endedInsideTag_; }

  private:
    static constexpr std::array<bool, 256> kNameEnds = [] {
        std::array<bool, 256> table{};
        for (unsigned char c : {':', '<', '>', '\r', '\n'}) table[c] = true;
        return table;
    }();
    static constexpr std::array<bool, 256> kValueEnds = [] {
        std::array<bool, 256> table{};
        for (unsigned char c : {'<', ' ', '\t', '\r', '\n'}) table[c] = true;
        return table;
    }();

    enum class State : std::uint8_t {
        Text,
        Name,
        Length,
        Type,
        Closing,   // a tag that is no field, up to its ">" or where it stops
        Data,      // a value's bytes, skipped
        ValueEnd,  // right after a value: the next byte tells whether its length is right
        Probe,     // a value read again, for a "<" that starts a field or a marker
        AfterMarker,
        AfterMarkerCR
    };

    bool waiting() const { return state_ == State::AfterMarker || state_ == State::AfterMarkerCR; }
    // kSearching: searchesValues(); kWatching: fields are reported (watched ones, or every
    // tag). Fixed for a scan, and taken out of the loop that most bytes pass through.
    template <bool kSearching, bool kWatching>
    const char* scanText(const char* p, const char* end, const char* base);
    bool readTagAt(const char* q, const char* end, const char* base, const char*& resume,
                   const char*& stop);
    const char* stepTag(const char* p, const char* end, const char* base);
    const char* probe(const char* p, const char* end, const char* base);
    const char* afterMarker(const char* p, const char* end, const char* base,
                            std::vector<Marker>& out);
    // A field's tag has been read; its value starts at `valueStart`.
    void fieldStarts(std::int64_t tagStart, std::int64_t valueStart, std::uint64_t length,
                     std::uint8_t watched);
    // The field's value has been settled: it ends at `valueEnd`.
    void fieldEnds(std::int64_t valueEnd, std::uint8_t flags = 0, std::int64_t nextEnd = 0);
    // The first "<" of the value in [p, end) that starts a field or a marker, read in memory;
    // returns it with the tag's end in `tagEnd`, nullptr for none, or `end` when a tag there
    // runs off the piece.
    const char* tagInValue(const char* p, const char* end, const char* pieceEnd,
                           const char*& tagEnd) const;
    std::uint8_t watchedIndex(std::string_view name) const;
    // The same for a name of `size` bytes at `name`, 16 bytes from which are readable.
    std::uint8_t watchedAt(const char* name, std::size_t size) const;
    void badTag(std::int64_t start, std::int64_t stop, bool closes);
    void endOfFileMark(std::int64_t offset, std::int64_t fieldsBefore);
    void probeEndsAtLength();
    void startStepping(std::int64_t tagStart);
    // What a wrong value that holds no tag ends with: kPastEnd or kLonger.
    std::uint8_t noTagFlag() const { return pastEnd_ ? Marker::kPastEnd : Marker::kLonger; }
    // The first whole <eor> in [from, to), or nullptr.
    static const char* recordEndIn(const char* from, const char* to);
    // Notes skipped bytes of a value at stream offset `at`, in a check or a mending, for an
    // <eor> among them.
    void searchSkipped(const char* p, std::size_t n, std::int64_t at);
    // Settles a value whose length is right, at `valueEnd`, telling an <eor> it holds.
    void rightValueEnds(std::int64_t valueEnd);
    // A value scanText() read whole in a piece: its tag, its bytes, and whether it was told.
    struct ValueRead {
        const char* tag;
        const char* data;
        const char* end;
        bool told;
    };
    // An <eor> at `at` in that value: told on its marker, or on one of its own.
    void recordEndInValue(ValueRead& value, const char* at, const char* base);
    // Searches the bytes of that value from `from` on, which the scan passed over, for an <eor>.
    void searchPassedOver(ValueRead& value, const char* from, const char* base);
    bool searchesValues() const { return everyTag_ || searchesFaults_; }

    State state_ = State::Text;
    bool everyTag_ = false;
    bool faults_ = false;
    bool searchesFaults_ = false;
    bool probing_ = false;      // a tag being stepped through lies inside a value being probed
    bool rewound_ = false;      // the piece's scan stopped to go back
    std::int64_t offset_ = 0;   // stream offset of the current piece's first byte
    std::uint64_t length_ = 0;  // LEN of the tag being read, then the field bytes left to skip
    std::uint32_t nameLength_ = 0;
    bool hasDigits_ = false;
    char name_[3] = {};          // the name's first three bytes
    std::string longName_;       // the whole name, when fields are watched
    std::int64_t tagStart_ = 0;  // the "<" of the tag being stepped through
    // The field whose value is being read or settled.
    std::int64_t fieldStart_ = 0, valueStart_ = 0, valueEnd_ = 0;
    std::uint8_t fieldIndex_ = Marker::kUnwatched;
    bool fieldReported_ = false;
    bool recordStart_ = true;        // no field or BadTag reported since the last marker
    std::int64_t valueEndRead_ = 0;  // where the last value settled ends
    std::int64_t fieldsRead_ = 0;
    std::int64_t endedInsideTag_ = -1;
    std::int64_t dataEnd_ = -1;
    bool pastEnd_ = false;        // the field's length runs past dataEnd_
    std::int64_t heldAt_ = -1;    // an <eor> among the skipped bytes of the field's value
    std::array<char, 4> seam_{};  // the last bytes skipped of the value, for an <eor> across pieces
    std::uint8_t seamSize_ = 0;
    std::vector<std::string> watched_;  // lower-cased
    // By a name's first byte: bit n set for a watched name of n bytes (63: longer) that starts
    // with that byte in either case. Most tags are told apart from the watched ones by it alone.
    std::array<std::uint64_t, 256> watchedLengths_{};
    static std::uint64_t lengthBit(std::size_t n) {
        return std::uint64_t{1} << std::min<std::size_t>(n, 63);
    }
    bool mayBeWatched(const char* name, std::size_t size) const {
        return (watchedLengths_[static_cast<unsigned char>(name[0])] & lengthBit(size)) != 0;
    }
    // By a name's first byte and its size up to 16: the one watched name it may be, as its
    // index plus one; 0 for none, kSeveral where more than one or past the first kShortNames.
    static constexpr std::size_t kShortName = 16;
    static constexpr std::size_t kShortNames = 15;
    static constexpr std::uint8_t kSeveral = 0xFF;
    std::array<std::array<std::uint8_t, kShortName + 1>, 256> candidates_{};
    // The same by a name's last byte, for the names whose first byte leaves several
    // (MY_SIG_INFO and MY_POTA_REF).
    std::array<std::array<std::uint8_t, kShortName + 1>, 256> candidatesByLast_{};
    // The first kShortNames watched names as two words each, lower-cased, and the masks of
    // their bytes; each at its index plus one.
    struct ShortName {
        std::uint64_t bytes[2] = {};
        std::uint64_t mask[2] = {};
    };
    std::array<ShortName, kShortNames + 1> shortNames_{};
    std::vector<Marker>* out_ = nullptr;  // where the piece being scanned puts its markers
    MarkerKind markerKind_ = MarkerKind::RecordEnd;
    std::int64_t markerEnd_ = 0;
    std::string readBack_;  // scanBlock()'s buffer for bytes read again
    // 0x1A bytes, and the fields before each, in a tag being probed: outside values if it is one.
    std::vector<std::pair<std::int64_t, std::int64_t>> pendingMarks_;
};

}  // namespace splintra

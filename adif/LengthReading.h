#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace splintra {

class LogSource;
struct Marker;
struct SourceBlock;

/// How a length that does not count a value's bytes may have been counted instead.
enum class LengthCount : std::uint8_t {
    Utf8Characters,        ///< UTF-8 characters
    DoubleByteCharacters,  ///< characters of a double-byte code page (GBK, Big5): a byte from
                           ///< 0x81 to 0xFE starts a character of two; read only where the
                           ///< bytes are not UTF-8
    CrLfLineEnds,          ///< bytes, with each line end that is a lone LF or CR counted as two
};

/// What a reading of a wrong length found: the value's length in bytes, and how it was counted.
struct LengthReading {
    std::uint64_t bytes;
    LengthCount count;
};

/// The longest value a length is read again for: longer ones are not mended.
inline constexpr std::uint64_t kMaxReadValueBytes = std::uint64_t{1} << 20;

/// Reads the stated `length` of a value in the ways of LengthCount. `bytes` are the log's
/// bytes from the value's start, as many as it has up to the longest reading (4 * length + 1,
/// see bytesToRead()); `endsData`: whether the data ends right after them; `firstTag`: where
/// in them the first tag lies that the reader read after the value. A reading fits when the
/// value it gives is followed by a blank, a "<" or the data's end, does not end in a blank, CR
/// or LF, takes in no tag at or after `firstTag`, and holds no <eor> or <eoh>. Returns the one
/// value length that the fitting readings give, when it differs from `length`; nothing when
/// none fits, or two disagree.
std::optional<LengthReading> readLength(std::string_view bytes, std::uint64_t length, bool endsData,
                                        std::size_t firstTag = std::string_view::npos);

/// How many bytes from a value's start readLength() needs for a stated `length`, at most.
inline std::uint64_t bytesToRead(std::uint64_t length) {
    return 4 * length + 1;
}

/// The length in a field's tag (`<NAME:LEN>` or `<NAME:LEN:TYPE>`) and where its digits lie;
/// nothing when it holds none, or more than 18.
struct StatedLength {
    std::uint64_t length;
    std::size_t digitsAt, digitsEnd;
};
std::optional<StatedLength> statedLength(std::string_view tag);

/// A field whose length a reading explains: where its length's digits lie in the source,
/// the digits that replace them, and the reading.
struct MendedField {
    std::int64_t digitsFrom, digitsTo;  ///< the stated length's digits, which the mend replaces
    LengthReading reading;
};
/// Reads again, from `block` (the block in hand) or `source`, the field of a FieldValue marker
/// whose length is wrong (with flags), as readLength() does; nothing when no reading explains
/// it.
std::optional<MendedField> mendField(LogSource& source, const SourceBlock& block,
                                     const Marker& field);

}  // namespace splintra

#pragma once

namespace splintra {

/// Whether the byte continues a UTF-8 character: 0x80 to 0xBF.
constexpr bool isUtf8Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

/// The bytes of the UTF-8 character that `lead` starts: 1 to 4; 0 where none starts with it
/// (a continuation byte, 0xC0, 0xC1, 0xF5 and above).
constexpr int utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace splintra

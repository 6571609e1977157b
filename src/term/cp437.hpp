#pragma once
// Code page 437 and Unicode: every code 0..255 has a glyph.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hiscat {

// One well-formed UTF-8 character: its scalar value and its length in bytes.
struct Utf8Character {
  char32_t scalar;
  std::size_t length;
};
// The character at text[i], or nothing for a byte that starts no
// well-formed character (cut, overlong, a surrogate, past U+10FFFF).
std::optional<Utf8Character> utf8CharacterAt(std::string_view text, std::size_t i);

// The UTF-8 bytes of a code's glyph (code 0 and 32 are a blank).
std::string_view cp437ToUtf8(std::uint8_t code);
// The code whose glyph is this Unicode scalar value, if code page 437 has it.
std::optional<std::uint8_t> unicodeToCp437(char32_t scalar);

// Text of codes as UTF-8, for the file system of a UTF-8 locale: codes
// below 128 as the bytes themselves, the others as their glyphs.
std::string cp437TextToUtf8(std::string_view codes);
// UTF-8 text as codes: ASCII bytes as themselves, every other character as
// its code. Nothing when the text is not UTF-8 or a character has no code.
std::optional<std::string> utf8TextToCp437(std::string_view text);
// The same for a text that is only shown: a character without a code, and a
// byte that is no UTF-8, becomes '?'.
std::string utf8TextToCp437Shown(std::string_view text);

}  // namespace hiscat

#pragma once
// Code page 437 and Unicode: every code 0..255 has a glyph.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hiscat {

// The UTF-8 bytes of a code's glyph (code 0 and 32 are a blank).
std::string_view cp437ToUtf8(std::uint8_t code);
// The code whose glyph is this Unicode scalar value, if code page 437 has it.
std::optional<std::uint8_t> unicodeToCp437(char32_t scalar);

}  // namespace hiscat

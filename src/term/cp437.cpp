/*
 * Translates between code page 437 and UTF-8 in both directions from one glyph table. On the way
 * out the glyphs are already encoded at compile time, so a code is just an index. On the way in,
 * text is decoded one character at a time, and each scalar value is searched for among the glyphs,
 * then among a few look-alikes. In the text conversions bytes below 128 bypass the tables, so
 * control bytes pass through unchanged there, although the single-character calls treat them
 * differently.
 */
#include "term/cp437.hpp"

#include <array>

namespace hiscat {

namespace {

// The Unicode glyph of every code page 437 code, sixteen codes a row.
// clang-format off
constexpr std::array<char32_t, 256> Glyphs = {
    // 0..15: blank (NUL has no glyph), then the faces, card suits and symbols
    U' ', U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',  //   ☺☻♥♦♣♠•
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',  // ◘○◙♂♀♪♫☼
    // 16..31: triangles, arrows and marks
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',  // ►◄↕‼¶§▬↨
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',  // ↑↓→←∟↔▲▼
    // 32..127: ASCII, except 127, the house
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'\u2302',  // ⌂
    // 128..143: accented letters ÇüéâäàåçêëèïîìÄÅ
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 144..159: ÉæÆôöòûùÿÖÜ¢£¥₧ƒ
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // 160..175: áíóúñÑªº¿⌐¬½¼¡«»
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 176..191: shades, then box drawing ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 192..207: box drawing └┴┬├─┼╞╟╚╔╩╦╠═╬╧
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 208..223: box drawing, then blocks ╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 224..239: Greek letters and maths αßΓπΣσµτΦΘΩδ∞φε∩
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // 240..255: maths, then the no-break space ≡±≥≤⌠⌡÷≈°∙·√ⁿ²■
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};
// clang-format on

struct Utf8Glyph {
  // Not NUL-terminated: only the first length bytes count.
  char bytes[4];
  std::uint8_t length;
};

// Builds one to three bytes by the size of the scalar value. U+2592 takes the last branch: 0xE0 |
// 2, 0x80 | 0x16 and 0x80 | 0x12 give E2 96 92.
constexpr Utf8Glyph encode(char32_t scalar) {
  Utf8Glyph glyph{{0, 0, 0, 0}, 0};
  auto put = [&glyph](unsigned value) { glyph.bytes[glyph.length++] = static_cast<char>(value); };
  if (scalar < 0x80) {
    put(scalar);
  } else if (scalar < 0x800) {
    put(0xC0 | (scalar >> 6));
    put(0x80 | (scalar & 0x3F));
  } else {
    // Every glyph of the code page lies in the Basic Multilingual Plane.
    put(0xE0 | (scalar >> 12));
    put(0x80 | ((scalar >> 6) & 0x3F));
    put(0x80 | (scalar & 0x3F));
  }
  return glyph;
}

constexpr std::array<Utf8Glyph, 256> makeUtf8Table() {
  std::array<Utf8Glyph, 256> table{};
  for (std::size_t code = 0; code < Glyphs.size(); ++code) table[code] = encode(Glyphs[code]);
  return table;
}

// Static storage, so the views cp437ToUtf8 returns into it stay valid for the whole run.
constexpr std::array<Utf8Glyph, 256> Utf8Table = makeUtf8Table();

// Look-alikes that keyboards and input methods produce for glyphs the code
// page has under another scalar value.
struct Alias {
  char32_t scalar;
  std::uint8_t code;
};
// Used for input only: Greek beta becomes 225, but 225 goes out again as the sharp s, U+00DF.
constexpr std::array<Alias, 3> Aliases = {{
    {U'\u03B2', 225},  // Greek beta, drawn as the sharp s
    {U'\u03BC', 230},  // Greek mu, drawn as the micro sign
    {U'\u2126', 234},  // ohm sign, drawn as omega
}};

}  // namespace

std::string_view cp437ToUtf8(std::uint8_t code) {
  const Utf8Glyph& glyph = Utf8Table[code];
  return std::string_view(glyph.bytes, glyph.length);
}

std::optional<std::uint8_t> unicodeToCp437(char32_t scalar) {
  // Control characters and DEL have no glyph of their own; the blank is 32.
  if (scalar < 0x20 || scalar == 0x7F) return std::nullopt;
  if (scalar < 0x7F) return static_cast<std::uint8_t>(scalar);
  for (std::size_t code = 1; code < Glyphs.size(); ++code) {
    if (code >= 0x20 && code < 0x7F) continue;
    if (Glyphs[code] == scalar) return static_cast<std::uint8_t>(code);
  }
  for (const Alias& alias : Aliases) {
    if (alias.scalar == scalar) return alias.code;
  }
  return std::nullopt;
}

std::string cp437TextToUtf8(std::string_view codes) {
  std::string text;
  for (char c : codes) {
    const auto code = static_cast<std::uint8_t>(c);
    // Control codes stay bytes here: code 1 goes out as byte 1, not as the face that cp437ToUtf8
    // gives for it.
    if (code < 0x80) {
      text += c;
    } else {
      text += cp437ToUtf8(code);
    }
  }
  return text;
}

// The caller must keep i below text.size(), as the lead byte is read unchecked.
std::optional<Utf8Character> utf8CharacterAt(std::string_view text, std::size_t i) {
  const auto lead = static_cast<std::uint8_t>(text[i]);
  if (lead < 0x80) return Utf8Character{lead, 1};
  // The lead byte's high bits give the length. A continuation byte (10xxxxxx) matches no pattern
  // and gets 0, as does F8 or above.
  const std::size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || i + length > text.size()) return std::nullopt;
  // The shift leaves just the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. C3 A9 starts as 3 and ends as (3 << 6) | 0x29 = 0xE9.
  char32_t scalar = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<std::uint8_t>(text[i + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    scalar = (scalar << 6) | (next & 0x3F);
  }
  // Indexed by length, the smallest value that needs that many bytes. C0 80 decodes to 0, below
  // 0x80, and is refused as overlong.
  constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (scalar < Smallest[length] || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) {
    return std::nullopt;
  }
  return Utf8Character{scalar, length};
}

std::optional<std::string> utf8TextToCp437(std::string_view text) {
  std::string codes;
  for (std::size_t i = 0; i < text.size();) {
    const auto character = utf8CharacterAt(text, i);
    if (!character) return std::nullopt;
    if (character->length == 1) {
      // Copied without unicodeToCp437, which would refuse control characters and so fail a text
      // that holds a tab.
      codes += text[i++];
      continue;
    }
    const auto code = unicodeToCp437(character->scalar);
    // One character without a code fails the whole text; the codes gathered so far are dropped.
    if (!code) return std::nullopt;
    codes += static_cast<char>(*code);
    i += character->length;
  }
  return codes;
}

std::string utf8TextToCp437Shown(std::string_view text) {
  std::string codes;
  for (std::size_t i = 0; i < text.size();) {
    const auto character = utf8CharacterAt(text, i);
    if (!character) {
      codes += '?';
      // Only one byte is skipped, so decoding picks up again at the next one. A cut E2 96 at the
      // end shows as two question marks, while a well-formed character without a code shows as
      // one, whatever its length.
      ++i;
      continue;
    }
    if (character->length == 1) {
      codes += text[i++];
      continue;
    }
    const auto code = unicodeToCp437(character->scalar);
    codes += code ? static_cast<char>(*code) : '?';
    i += character->length;
  }
  return codes;
}

}  // namespace hiscat

#include "term/cp437.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace hiscat {
namespace {

// The one scalar value of a UTF-8 glyph; 0xFFFFFFFF when it is not exactly one.
char32_t decodeOne(std::string_view utf8) {
  if (utf8.empty()) return 0xFFFFFFFF;
  const auto b = [&utf8](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  if (b(0) < 0x80) return utf8.size() == 1 ? b(0) : 0xFFFFFFFF;
  if ((b(0) & 0xE0) == 0xC0 && utf8.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if ((b(0) & 0xF0) == 0xE0 && utf8.size() == 3) {
    return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  }
  return 0xFFFFFFFF;
}

TEST(Cp437, EveryCodeHasOneGlyphAndComesBackFromIt) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    const std::string_view glyph = cp437ToUtf8(static_cast<std::uint8_t>(code));
    const char32_t scalar = decodeOne(glyph);
    ASSERT_NE(scalar, 0xFFFFFFFFu) << "code " << code;
    // Never a control character: a glyph can be sent to any terminal as it is.
    EXPECT_GE(scalar, 0x20u) << "code " << code;
    EXPECT_NE(scalar, 0x7Fu) << "code " << code;
    EXPECT_TRUE(seen.insert(scalar).second) << "code " << code << " repeats a glyph";
    EXPECT_EQ(unicodeToCp437(scalar), std::optional<std::uint8_t>(code)) << "code " << code;
  }
}

TEST(Cp437, BlanksAndKnownGlyphs) {
  struct Case {
    std::uint8_t code;
    std::string_view glyph;
  };
  const Case cases[] = {
      {0, " "},   {32, " "},  {1, "☺"},   {2, "☻"},   {3, "♥"},   {7, "•"},   {10, "◙"},  {13, "♪"},
      {27, "←"},  {31, "▼"},  {65, "A"},  {126, "~"}, {127, "⌂"}, {128, "Ç"}, {158, "₧"}, {176, "░"},
      {177, "▒"}, {178, "▓"}, {179, "│"}, {186, "║"}, {187, "╗"}, {188, "╝"}, {196, "─"}, {200, "╚"},
      {201, "╔"}, {205, "═"}, {218, "┌"}, {219, "█"}, {223, "▀"}, {224, "α"}, {225, "ß"}, {230, "µ"},
      {237, "φ"}, {238, "ε"}, {239, "∩"}, {240, "≡"}, {249, "∙"}, {250, "·"}, {254, "■"}, {255, "\u00A0"},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437ToUtf8(c.code), c.glyph) << "code " << int(c.code);
}

TEST(Cp437, ReverseMapping) {
  EXPECT_EQ(unicodeToCp437(U' '), 32);  // the blank is 32, never 0
  EXPECT_EQ(unicodeToCp437(U'a'), 'a');
  EXPECT_EQ(unicodeToCp437(U'\u00E9'), 130);           // é
  EXPECT_EQ(unicodeToCp437(U'\u03B2'), 225);           // Greek beta typed for the sharp s
  EXPECT_EQ(unicodeToCp437(U'\u03BC'), 230);           // Greek mu typed for the micro sign
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), std::nullopt);  // euro sign: not in the code page
  EXPECT_EQ(unicodeToCp437(U'\u00E3'), std::nullopt);  // ã
  EXPECT_EQ(unicodeToCp437(U'\u0000'), std::nullopt);
  EXPECT_EQ(unicodeToCp437(U'\u001B'), std::nullopt);
  EXPECT_EQ(unicodeToCp437(U'\u007F'), std::nullopt);
  EXPECT_EQ(unicodeToCp437(U'\U0001F600'), std::nullopt);
}

}  // namespace
TEST(Cp437Text, NamesPassBetweenCodesAndUtf8) {
  EXPECT_EQ(cp437TextToUtf8("z\x81rich\x01.txt"), "z\xc3\xbcrich\x01.txt");  // control bytes stay bytes
  EXPECT_EQ(utf8TextToCp437("z\xc3\xbcrich.txt"), std::optional<std::string>("z\x81rich.txt"));
  EXPECT_EQ(utf8TextToCp437("\xe2\x95\x94\xe2\x96\x92"), std::optional<std::string>("\xc9\xb1"));  // ╔▒
  EXPECT_EQ(utf8TextToCp437("plain"), std::optional<std::string>("plain"));
  EXPECT_EQ(utf8TextToCp437("\xe6\x97\xa5"), std::nullopt);  // 日: no code
  EXPECT_EQ(utf8TextToCp437("\xc3"), std::nullopt);          // cut short
  EXPECT_EQ(utf8TextToCp437("\xc1\x81"), std::nullopt);      // overlong A
  EXPECT_EQ(utf8TextToCp437("\x81"), std::nullopt);          // not UTF-8
  for (int code = 128; code < 256; ++code) {
    const std::string one(1, static_cast<char>(code));
    EXPECT_EQ(utf8TextToCp437(cp437TextToUtf8(one)), std::optional<std::string>(one)) << code;
  }
}

}  // namespace hiscat

#include "base/number_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "base/number_parse.hpp"
#include "dotted_blanks.hpp"

namespace hiscat {
namespace {

// ---- formatSingle ------------------------------------------------------------

struct FormatCase {
  float value;
  const char* shown;
};

TEST(FormatSingle, ExactTexts) {
  const FormatCase cases[] = {
      {0.0f, "·0·"},
      {-0.0f, "·0·"},
      {1.0f, "·1·"},
      {-1.0f, "-1·"},
      {0.5f, "·.5·"},
      {0.75f, "·.75·"},
      {-5.5f, "-5.5·"},
      {100.0f, "·100·"},
      {1500.0f, "·1500·"},
      {123.456f, "·123.456·"},
      {123456.78f, "·123456.8·"},
      {1234567.0f, "·1234567·"},
      {1234567.5f, "·1234568·"},
      {9999999.0f, "·9999999·"},
      {10000000.0f, "·1E+07·"},
      {12345678.0f, "·1.234568E+07·"},
      {-12345678.0f, "-1.234568E+07·"},
      {1E+11f, "·1E+11·"},
      {-1E+11f, "-1E+11·"},
      {FLT_MAX, "·3.402823E+38·"},
      {-FLT_MAX, "-3.402823E+38·"},
      {1.0f / 3.0f, "·.3333333·"},
      {2.0f / 3.0f, "·.6666667·"},
      {0.1f, "·.1·"},
      {0.0001f, "·.0001·"},
      {-0.001234f, "-.001234·"},
      {0.0001234f, "·.0001234·"},
      {0.00012345f, "·1.2345E-04·"},
      {1E-07f, "·.0000001·"},
      {1.2E-06f, "·.0000012·"},
      {1.23E-06f, "·1.23E-06·"},
      {1.5E-07f, "·1.5E-07·"},
      {1E-08f, "·1E-08·"},
      // 9999999.5 is the single 10000000.
      {9999999.5f, "·1E+07·"},
      // 99999.9921875: the 8th digit alone decides, and it is 2.
      {99999.995f, "·99999.99·"},
      {std::numeric_limits<float>::denorm_min(), "·1.401298E-45·"},
      {FLT_MIN, "·1.175494E-38·"},
      // Exactly halfway at the 7th digit: halves go up, not to even.
      {123456.25f, "·123456.3·"},
      {1234562.5f, "·1234563·"},
      {0.5f + 0.25f + 0.125f, "·.875·"},
      // A carry through every digit moves to the next decade.
      {9999999.0f / 1e6f, "·9.999999·"},
      {1E+12f, "·1E+12·"},  // 999999995904
      {1E+13f, "·1E+13·"},  // 9999999827968
      // The largest single below 1: seven nines, and the 8th digit is 4.
      {0.99999994f, "·.9999999·"},
      {65536.0f, "·65536·"},
      {1e10f, "·1E+10·"},
      {1e-10f, "·1E-10·"},
      {1e38f, "·1E+38·"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(formatSingle(c.value), blanks(c.shown)) << "value " << c.value;
  }
}

// Fixed form needs at most 7 digits before the point and its last digit at
// most 7 places after it; each side is tried from both directions.
TEST(FormatSingle, SwitchPoints) {
  const FormatCase cases[] = {
      {9999999.0f, "·9999999·"},       {10000000.0f, "·1E+07·"},        {1234567.0f, "·1234567·"},
      {12345670.0f, "·1.234567E+07·"}, {1200000.0f, "·1200000·"},       {12000000.0f, "·1.2E+07·"},
      {0.1234567f, "·.1234567·"},      {0.01234567f, "·1.234567E-02·"}, {0.0000001f, "·.0000001·"},
      {0.00000012f, "·1.2E-07·"},      {0.0000012f, "·.0000012·"},      {0.00000123f, "·1.23E-06·"},
      {0.00000001f, "·1E-08·"},        {0.000001f, "·.000001·"},        {1.234567f, "·1.234567·"},
      {12.34567f, "·12.34567·"},       {-0.0000001f, "-.0000001·"},     {-0.00000012f, "-1.2E-07·"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(formatSingle(c.value), blanks(c.shown)) << "value " << c.value;
  }
}

TEST(FormatInteger, ExactTexts) {
  const std::pair<std::int16_t, const char*> cases[] = {
      {0, "·0·"}, {5, "·5·"}, {1500, "·1500·"}, {-1, "-1·"}, {32767, "·32767·"}, {-32768, "-32768·"}, {-10, "-10·"},
  };
  for (const auto& [value, shown] : cases) {
    EXPECT_EQ(formatInteger(value), blanks(shown)) << value;
  }
}

// ---- Round trip ------------------------------------------------------------

// The decimal exponent of the leading digit of a nonzero magnitude.
int decadeOf(double magnitude) {
  int decade = static_cast<int>(std::floor(std::log10(magnitude)));
  if (std::pow(10.0, decade + 1) <= magnitude) ++decade;
  if (std::pow(10.0, decade) > magnitude) --decade;
  return decade;
}

TEST(FormatSingle, ReadsBackWithinSeventhDigit) {
  std::mt19937 generator(20240611);
  int checked = 0;
  while (checked < 5000) {
    // The engine makes 32 random bits a call.
    const auto bits = static_cast<std::uint32_t>(generator());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    ++checked;
    std::string text = formatSingle(value);
    ASSERT_LE(text.size(), 14u) << text;
    ASSERT_EQ(text.back(), ' ') << text;
    const std::optional<float> parsed = parseNumber(text, NumberRules::Keyboard);
    ASSERT_TRUE(parsed.has_value()) << text;
    if (value == 0) {
      EXPECT_EQ(*parsed, 0.0f);
      continue;
    }
    double unit = std::pow(10.0, decadeOf(std::fabs(static_cast<double>(value))) - 6);
    EXPECT_LE(std::fabs(static_cast<double>(*parsed) - value), unit) << "value " << value << " text '" << text << "'";
  }
}

}  // namespace
}  // namespace hiscat

// What parseNumber tells besides the value: whether a digit was read, and
// whether anything but blanks follows the number ("E5" and "#" are a number
// without digits: an exponent, a suffix).
#include <gtest/gtest.h>

#include <string_view>

#include "base/number_parse.hpp"

namespace hiscat {
namespace {

TEST(NumberFindings, DigitsAndTextAfter) {
  struct Case {
    std::string_view text;
    bool digits;
    bool textAfter;
  };
  const Case cases[] = {
      {"7.5", true, false}, {" -3E2 \t\n", true, false}, {"12abc", true, true}, {"1.5.2", true, true},
      {"0", true, false},   {".5", true, false},         {"abc", false, true},  {"", false, false},
      {"-", false, false},  {"E5", false, false},        {"#", false, false},   {"&H1F", true, false},
      {"&H", false, false}, {"7%", true, false},         {"7 %", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    NumberFindings findings;
    EXPECT_TRUE(parseNumber(c.text, NumberRules::File, &findings).has_value());
    EXPECT_EQ(findings.digits, c.digits);
    EXPECT_EQ(findings.textAfter, c.textAfter);
  }
}

}  // namespace
}  // namespace hiscat

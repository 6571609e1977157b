#include "base/number_parse.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/failure.hpp"
#include "dotted_blanks.hpp"

namespace hiscat {
namespace {

constexpr int Overflow = 6;
constexpr int TypeMismatch = 13;

// Outcome of a parse: a value, a rejection, or a failure number.
struct Parsed {
  std::optional<float> value;
  int failure = 0;
};

// Each branch builds its own outcome: g++ 12 at -O3 once lost the empty value
// of an outcome made before the call when the call threw.
Parsed parse(std::string_view text, NumberRules rules) {
  try {
    return Parsed{parseNumber(text, rules), 0};
  } catch (const Failure& failure) {
    return Parsed{std::nullopt, static_cast<int>(failure.number())};
  }
}

// ---- parseNumber -----------------------------------------------------------

struct ParseCase {
  const char* text;
  float expected;
};

TEST(ParseNumberKeyboard, AcceptedAnswers) {
  const ParseCase cases[] = {
      {"", 0},
      {"···", 0},
      {"-", 0},
      {".", 0},
      {"+", 0},
      {"1·000", 1000},
      {"1e3", 1000},
      {"1E3", 1000},
      {"&H1F", 31},
      {"&h1f", 31},
      {"&HFFFF", -1},
      {"&H10", 16},
      {"&H8000", -32768},
      {"&O17", 15},
      {"&17", 15},
      {"&", 0},
      {"·&·H·1·F·", 31},
      {"7.5", 7.5f},
      {"·-·2", -2},
      {"1\t5", 15},
      {"\r\n1\r\n5\n", 15},
      {"+5", 5},
      {".5", 0.5f},
      {"5.", 5},
      {"-.25", -0.25f},
      {"0.1", 0.1f},
      {"00012.50", 12.5f},
      {"1E", 1},
      {"1e+", 1},
      {"1E-", 1},
      {"1·e·-·2", 0.01f},
      {"1D2", 100},
      {"2.5d-1", 0.25f},
      {"1.5!", 1.5f},
      {"2#", 2},
      {"12%", 12},
      {"-32768%", -32768},
      {"32767%", 32767},
      {"70000&", 70000},
      {"-2147483648&", -2147483648.0f},
      {"&H7FFF%", 32767},
      {"&HFFFF&", 65535},
      {"&HFFFFFFFF&", -1},
      {"&HFFFF!", 65535},
      {"%", 0},
      {"1e-50", 0},
      {"-1e-50", 0},
      {"1e-45", std::numeric_limits<float>::denorm_min()},
      {"3.4028235E+38", FLT_MAX},
      {"-3.4028235E+38", -FLT_MAX},
      {"1e-99999999999999999999999", 0},
      {"0e99999999999999999999", 0},
      {"0.00000000000000000000000000000000000000000000000000001e60", 1e7f},
      {"123456789012345678901234", 1.2345678901234568e23f},
      // Only 18 digits count. In full this lies just past the double halfway
      // above 1 + 2^-24 and would end at 1 + 2^-23; its first 18 digits give
      // the double 1 + 2^-24, a tie that goes to even.
      {"1.000000059604644886412927462515654042363166809082031251", 1.0f},
  };
  for (const ParseCase& c : cases) {
    Parsed parsed = parse(blanks(c.text), NumberRules::Keyboard);
    ASSERT_EQ(parsed.failure, 0) << c.text;
    ASSERT_TRUE(parsed.value.has_value()) << c.text;
    EXPECT_EQ(*parsed.value, c.expected) << c.text;
  }
}

TEST(ParseNumberKeyboard, RejectedAnswers) {
  const char* cases[] = {
      "1,000", "1000x", "2a", "1/2", "1,5", "1.2.3", "--5", "1·!", "1e3x", "&H1G", "&18", "abc", "-&H1F", "1%%", "1·2x",
  };
  for (const char* text : cases) {
    Parsed parsed = parse(blanks(text), NumberRules::Keyboard);
    EXPECT_EQ(parsed.failure, 0) << text;
    EXPECT_FALSE(parsed.value.has_value()) << text;
  }
}

TEST(ParseNumber, Failures) {
  const std::pair<const char*, int> cases[] = {
      {"1E39", Overflow},
      {"-1E39", Overflow},
      {"1e400", Overflow},
      {"1e99999999999999999999999", Overflow},
      {"3.5E38", Overflow},
      {"1234567890123456789012345678901234567890", Overflow},
      {"&H10000", Overflow},
      {"&HFFFFFFFFF!", Overflow},
      {"40000%", TypeMismatch},
      {"-32769%", TypeMismatch},
      {"1.5%", TypeMismatch},
      {"1.%", TypeMismatch},
      {"1E2%", TypeMismatch},
      {"3000000000&", TypeMismatch},
      {"1.0&", TypeMismatch},
      {"&H8000%", TypeMismatch},
      {"&H100000000&", TypeMismatch},
      // The suffix is judged before the magnitude.
      {"1E39%", TypeMismatch},
  };
  for (const auto& [text, failure] : cases) {
    EXPECT_EQ(parse(text, NumberRules::Keyboard).failure, failure) << text;
    EXPECT_EQ(parse(text, NumberRules::File).failure, failure) << text;
  }
  // A failure wins over a rejection: the conversion comes first.
  EXPECT_EQ(parse("1E39x", NumberRules::Keyboard).failure, Overflow);
}

// Halfway between the largest single and 2^128 the tie goes to 2^128, which
// overflows; the double in between rounds first.
TEST(ParseCount, WholeNumbersFromZeroOnly) {
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases{
      {"0", 0},
      {"7", 7},
      {"  12\t", 12},
      {"12.0", 12},
      {"12.", 12},
      {"0012", 12},
      {"999999999999999", 999999999999999},
      {"1000000000000000", std::nullopt},  // 16 digits
      {"-3", std::nullopt},
      {"+3", std::nullopt},
      {"2.5", std::nullopt},
      {"1E3", std::nullopt},
      {".0", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"many", std::nullopt},
      {"3 4", std::nullopt},
      {"&H1F", std::nullopt},
  };
  for (const auto& [text, count] : cases) EXPECT_EQ(parseCount(text), count) << '"' << text << '"';
}

TEST(ParseNumber, LargestSingleBoundary) {
  EXPECT_EQ(parse("3.4028235677973364E+38", NumberRules::File).value, FLT_MAX);
  EXPECT_EQ(parse("3.4028235677973365E+38", NumberRules::File).failure, Overflow);
  // 2^128 - 2^103 in full: its first 18 digits still round to that double.
  EXPECT_EQ(parse("340282356779733661637539395458142568448", NumberRules::File).failure, Overflow);
  EXPECT_EQ(parse("340282356779733640000000000000000000000", NumberRules::File).value, FLT_MAX);
}

TEST(ParseNumberFile, FieldsNeverRejected) {
  const ParseCase cases[] = {
      {"7.5", 7.5f}, {"-3E2", -300}, {"12abc", 12}, {"abc", 0},  {"", 0},        {"1.5.2", 1.5f}, {"--5", 0},
      {"1\t2", 12},  {"1,5", 1},     {"1·!", 1},    {"&H1G", 1}, {"1e3x", 1000}, {"1\r", 1},      {"·-·.5·xyz", -0.5f},
  };
  for (const ParseCase& c : cases) {
    Parsed parsed = parse(blanks(c.text), NumberRules::File);
    ASSERT_EQ(parsed.failure, 0) << c.text;
    ASSERT_TRUE(parsed.value.has_value()) << c.text;
    EXPECT_EQ(*parsed.value, c.expected) << c.text;
  }
}

// Short significands with small exponents take a shortcut past the general
// conversion; both must give the single nearest to the correctly rounded
// double, on either side of the shortcut's bounds (2^53, 10^22).
TEST(ParseNumber, ShortDecimalsMatchTheGeneralConversion) {
  std::mt19937_64 generator(20240612);
  std::vector<std::pair<std::uint64_t, int>> cases;
  const std::uint64_t limit = std::uint64_t{1} << 53;
  for (const std::uint64_t edge : {limit - 1, limit, limit + 1, limit + 2, std::uint64_t{999999999999999999}}) {
    for (const int exponent : {-24, -23, -22, -21, -1, 0, 1, 21, 22, 23, 24}) cases.emplace_back(edge, exponent);
  }
  for (int i = 0; i < 20000; ++i) {
    const int digits = 1 + static_cast<int>(generator() % 18);
    std::uint64_t top = 1;
    for (int d = 0; d < digits; ++d) top *= 10;
    cases.emplace_back(1 + generator() % (top - 1), static_cast<int>(generator() % 49) - 24);
  }
  for (const auto& [significand, exponent] : cases) {
    for (const char* sign : {"", "-"}) {
      const std::string text = sign + std::to_string(significand) + "E" + std::to_string(exponent);
      double nearest = 0;
      std::from_chars(text.data(), text.data() + text.size(), nearest);
      const float expected = static_cast<float>(nearest);
      const Parsed parsed = parse(text, NumberRules::File);
      if (std::isinf(expected)) {
        EXPECT_EQ(parsed.failure, Overflow) << text;
      } else {
        ASSERT_EQ(parsed.failure, 0) << text;
        EXPECT_EQ(parsed.value, expected) << text;
      }
    }
  }
}

// A field of digits, sign and point alone takes a path of its own: it must
// give, bit for bit and with the same findings, what the general scanner
// gives for the same text behind a blank (which the scanner alone reads),
// and what the C library's nearest double rounded to single is.
TEST(ParseNumberFile, PlainDecimalsMatchTheScanner) {
  std::mt19937_64 generator(20261225);
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    const int sign = static_cast<int>(generator() % 4);
    if (sign == 1) text += '-';
    if (sign == 2) text += '+';
    const int digits = 1 + static_cast<int>(generator() % 17);
    const int point = static_cast<int>(generator() % (digits + 2));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + generator() % 10);
    }
    if (point == digits) text += '.';
    NumberFindings plain;
    NumberFindings scanned;
    const std::optional<float> fast = parseNumber(text, NumberRules::File, &plain);
    const std::optional<float> general = parseNumber(" " + text, NumberRules::File, &scanned);
    ASSERT_TRUE(fast && general) << text;
    ASSERT_EQ(std::memcmp(&*fast, &*general, sizeof(float)), 0) << text;
    ASSERT_EQ(plain.digits, scanned.digits) << text;
    ASSERT_EQ(plain.textAfter, scanned.textAfter) << text;
    const std::string unsigned_ = text[0] == '+' ? text.substr(1) : text;
    double nearest = 0;
    std::from_chars(unsigned_.data(), unsigned_.data() + unsigned_.size(), nearest);
    if (digits <= 15 && nearest != 0) {
      ASSERT_EQ(*fast, static_cast<float>(nearest)) << text;
    }
  }
}

// ---- Corpus ----------------------------------------------------------------

// What a corpus line expects: the single, or failure 6.
struct Expected {
  float value = 0;
  bool overflow = false;
};

Expected expectedOfDouble(double value) {
  const auto single = static_cast<float>(value);  // the double, then the nearest single
  return std::isinf(single) ? Expected{0, true} : Expected{single, false};
}

Expected expectedOfBits(std::string_view hex) {
  const std::uint64_t bits = std::stoull(std::string(hex), nullptr, 16);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return expectedOfDouble(value);
}

// The 18-digit rule, worked out on the text: the significant digits past
// the 18th are dropped but still count for the magnitude; the rest is read
// by the C library, whose conversion is correctly rounded. Returns the
// number of significant digits too, or nothing for a text that is not a
// plain decimal number.
std::optional<std::pair<Expected, int>> expectedBy18DigitRule(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string kept;
  int significant = 0;
  long long exponent = 0;  // value = kept x 10^exponent
  bool point = false, anyDigit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    anyDigit = true;
    if (significant == 0 && c == '0') {
      if (point) --exponent;
      continue;
    }
    ++significant;
    if (significant <= 18) {
      kept += c;
      if (point) --exponent;
    } else if (!point) {
      ++exponent;
    }
  }
  if (!anyDigit) return std::nullopt;
  if (i < text.size()) {
    if (text[i] != 'e' && text[i] != 'E') return std::nullopt;
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    long long written = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      if (written < 1'000'000'000) written = written * 10 + (text[i] - '0');
    }
    if (i != text.size()) return std::nullopt;
    exponent += negativeExponent ? -written : written;
  }
  if (kept.empty()) return std::pair{Expected{0, false}, 0};
  const std::string normal = (negative ? "-" : "") + kept + "e" + std::to_string(exponent);
  return std::pair{expectedOfDouble(std::strtod(normal.c_str(), nullptr)), significant};
}

std::string describe(const Parsed& parsed) {
  if (parsed.failure != 0) return "failure " + std::to_string(parsed.failure);
  if (!parsed.value) return "rejected";
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(*parsed.value));
  return text;
}

// Every line of every corpus file, read with the file rules: the single the
// line's double gives, or Overflow; strings of more than 18 significant
// digits by the 18-digit rule. The keyboard rules must agree on all of them.
TEST(ParseNumberCorpus, MatchesCorrectlyRoundedConversions) {
  const std::filesystem::path folder = std::filesystem::path(HISCAT_CORPUS_DIR) / "parse-number";
  if (!std::filesystem::is_directory(folder)) {
    GTEST_SKIP() << "parse-number corpus not found at " << folder;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  ASSERT_FALSE(files.empty()) << "no .txt files in " << folder;
  std::sort(files.begin(), files.end());

  int checked = 0, longer = 0, overflows = 0, mismatches = 0;
  for (const auto& file : files) {
    std::ifstream in(file);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
      ++lineNumber;
      const std::string where = file.filename().string() + ":" + std::to_string(lineNumber);
      // F16 F32 F64 STRING, the string from column 31.
      if (line.size() <= 31 || line[4] != ' ' || line[13] != ' ' || line[30] != ' ') {
        ADD_FAILURE() << where << ": not a corpus line: '" << line << "'";
        continue;
      }
      const std::string_view text = std::string_view(line).substr(31);
      const auto byRule = expectedBy18DigitRule(text);
      if (!byRule) {
        ADD_FAILURE() << where << ": not a decimal number: '" << text << "'";
        continue;
      }
      Expected expected = byRule->first;
      if (byRule->second <= 18) {
        // The corpus's own double is the truth; the rule must read the same.
        const Expected ofLine = expectedOfBits(std::string_view(line).substr(14, 16));
        EXPECT_TRUE(ofLine.overflow == expected.overflow && ofLine.value == expected.value)
            << where << ": the test's reading of '" << text << "' differs from the corpus";
        expected = ofLine;
      } else {
        ++longer;
      }
      ++checked;
      if (expected.overflow) ++overflows;

      const Parsed parsed = parse(text, NumberRules::File);
      const Parsed typed = parse(text, NumberRules::Keyboard);
      const bool ok =
          expected.overflow ? parsed.failure == Overflow : parsed.failure == 0 && parsed.value == expected.value;
      const bool agree = parsed.failure == typed.failure && parsed.value == typed.value;
      if (!ok || !agree) {
        ++mismatches;
        char want[32];
        std::snprintf(want, sizeof want, "%.9g", static_cast<double>(expected.value));
        ADD_FAILURE() << where << " '" << text << "': expected " << (expected.overflow ? "Overflow" : want) << ", got "
                      << describe(parsed) << (agree ? "" : ", keyboard rules: " + describe(typed));
        if (mismatches >= 20) break;
      }
    }
    if (mismatches >= 20) break;
  }
  std::cout << "[ corpus   ] parseNumber checked " << checked << " lines of " << files.size() << " files (" << longer
            << " by the 18-digit rule, " << overflows << " Overflow), " << mismatches << " mismatches" << std::endl;
  RecordProperty("lines", checked);
  RecordProperty("by_18_digit_rule", longer);
  EXPECT_GT(checked, 20000);
  EXPECT_GT(longer, 0);
}

}  // namespace
}  // namespace hiscat

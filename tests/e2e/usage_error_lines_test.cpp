// A usage error's one line quotes what was typed: it goes out by the same
// rule as every other line on standard error, so no byte of an option can
// reach the terminal as a control and the line stays one line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_fixture.hpp"

namespace hiscat::e2e {
namespace {

// One command line, the locale it runs under and what standard error must then hold. The cases put
// escape sequences, a line feed, a bidi override or non-ASCII bytes into the arguments.
struct UsageLineCase {
  const char* name;
  std::vector<std::string> args;
  std::string locale;
  // Without its line feed, which the test appends.
  std::string line;
};

// gtest names a case by this in its messages, so the raw control bytes in args are not dumped
// there.
void PrintTo(const UsageLineCase& c, std::ostream* os) { *os << c.name; }

class UsageErrorLine : public ::testing::TestWithParam<UsageLineCase> {};

TEST_P(UsageErrorLine, IsOneStreamSafeLine) {
  const UsageLineCase& c = GetParam();
  TempDir dir;
  SessionOptions options = hiscat(dir, c.args);
  // LC_ALL overrides LANG and every other LC_ variable, so the case's locale decides, whatever the
  // test runner's own is.
  options.environment = {"LANG=" + c.locale, "LC_ALL=" + c.locale};
  PtySession session(options);
  expectCleanEnd(session, 1);
  // The whole stream is compared, so a second line or one raw control byte fails.
  EXPECT_EQ(session.errorOutput(), c.line + "\n");
  // The refusal comes before any screen: the terminal gets not a single byte.
  EXPECT_EQ(session.output(), "");
}

// A replaced character gives one '?', not one per byte: U+202E is three bytes in UTF-8 and shows
// as "1?0". The bytes C3 A9 become a single '?' under C but pass unchanged under C.UTF-8. Only the
// control itself is replaced, so ESC [31mh leaves "?[31mh". Short options are quoted by their long
// names, -p as --plot=.
INSTANTIATE_TEST_SUITE_P(
    Options, UsageErrorLine,
    ::testing::Values(UsageLineCase{"TitleAndClearInAnOptionName",
                                    {"--foo\x1b]0;PWNED\a\x1b[2J"},
                                    "C.UTF-8",
                                    "hiscat: unknown option --foo?]0;PWNED??[2J (see man hiscat)"},
                      UsageLineCase{"ClipboardInADoubleDashWord",
                                    {"--\x1b]52;c;ZWNobyBo\a"},
                                    "C.UTF-8",
                                    "hiscat: unknown option --?]52;c;ZWNobyBo? (see man hiscat)"},
                      UsageLineCase{"EscapeInAValue",
                                    {"-p", "\x1b[31mh", "f"},
                                    "C.UTF-8",
                                    "hiscat: --plot=?[31mh: the plot is histogram or scatter (see man hiscat)"},
                      UsageLineCase{"LineFeedDelimiter",
                                    {"-c", "1", "-d", "\n", "x"},
                                    "C.UTF-8",
                                    "hiscat: --delimiter=?: the delimiter is not a line end (see man hiscat)"},
                      UsageLineCase{"BidiOverrideInAValue",
                                    {"--rows=1\u202e0"},
                                    "C.UTF-8",
                                    "hiscat: --rows=1?0: the rows are a number from 1 or all (see man hiscat)"},
                      UsageLineCase{"NonAsciiOutsideUtf8",
                                    {"-p", "\xc3\xa9", "x"},
                                    "C",
                                    "hiscat: --plot=?: the plot is histogram or scatter (see man hiscat)"},
                      UsageLineCase{"NonAsciiInUtf8",
                                    {"-p", "\xc3\xa9", "x"},
                                    "C.UTF-8",
                                    "hiscat: --plot=\xc3\xa9: the plot is histogram or scatter (see man hiscat)"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace hiscat::e2e

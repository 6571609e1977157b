/*
 * Checks how the words of a command line become either one CommandLine or one error line, without
 * running the program. The tests hand their words to parse, which sets a program name before them;
 * accepted adds the expectation that nothing was refused and returns the CommandLine, so a test of
 * a refusal calls parse itself. Words taken as options end up in the plot kind, the transforms and
 * the reading options, and the other words are joined into the tail. The last two tests hold the
 * parser against parseNumber with the keyboard rules instead of a fixed table, so a change to
 * either side alone shows up. No test leaves state behind for another.
 */
#include "flow/command_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "base/number_parse.hpp"

namespace hiscat {
namespace {

// The pointers in argv borrow the strings of words, which is taken by value and lives until the
// return, so words must not change once the loop has run. Unlike the argv of main, this one has no
// closing null pointer: the count alone bounds it.
ParsedCommandLine parse(std::vector<std::string> words) {
  std::vector<const char*> argv{"hiscat"};
  for (const auto& word : words) argv.push_back(word.c_str());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

CommandLine accepted(std::vector<std::string> words) {
  const ParsedCommandLine parsed = parse(std::move(words));
  // The message is evaluated only when the expectation fails, so the error is dereferenced only
  // when there is one. A failure here does not stop the test; value_or then supplies a default
  // CommandLine, and the caller never reads an empty optional.
  EXPECT_FALSE(parsed.error) << parsed.error->line;
  return parsed.commandLine.value_or(CommandLine{});
}

struct TailCase {
  // A view with its own length, because one case holds a zero byte that would end a plain C string
  // early.
  std::string_view raw;
  std::string expected;
};

TEST(CommandTail, FormsTheTailByItsRules) {
  // Leading blanks go, but trailing ones stay, as in "/? ". A carriage return or a zero byte ends
  // the tail, so "a\rb" leaves only "A". Only the letters a to z are raised: the byte E9 passes
  // unchanged.
  const TailCase cases[] = {
      {"", ""},
      {"    ", ""},
      {"-h", "-H"},
      {"   -H", "-H"},
      {"/? ", "/? "},
      {"/h", "/H"},
      {"data.txt", "DATA.TXT"},
      {"a\rb", "A"},
      {std::string_view("a\0b", 3), "A"},
      {"x\t ", "X\t "},
      {"\xe9t\xe9", "\xe9T\xe9"},
  };
  for (const auto& c : cases) EXPECT_EQ(commandTail(c.raw), c.expected) << c.raw;
}

TEST(CommandTail, JoinsArgumentsWithSingleBlanks) {
  const char* argv[] = {"hiscat", "my", "data.txt"};
  EXPECT_EQ(joinArguments(3, argv), "my data.txt");
  // A count of 1 is the program name alone, which is never part of the tail.
  EXPECT_EQ(joinArguments(1, argv), "");
}

TEST(CommandLine, WordsThatAreNotOptionsMakeTheTail) {
  EXPECT_EQ(accepted({"my", "data.txt"}).tail, "my data.txt");
  EXPECT_EQ(accepted({"-"}).tail, "-");
  EXPECT_EQ(accepted({}).tail, "");
  // After "--" every word is the tail's, options or not.
  EXPECT_EQ(accepted({"--", "-v", "--plot=h"}).tail, "-v --plot=h");
  // The option and its value are taken out from between the file words, and the remaining words
  // close up with one blank.
  EXPECT_EQ(accepted({"a.txt", "-p", "h", "b"}).tail, "a.txt b");
}

TEST(CommandLine, HelpAndVersionKeepTheirWholeTailForms) {
  // Each of these is the only word of its command line, which is what makes it a request for the
  // help screen.
  for (const char* word : {"-h", "-H", "/?", " -h"}) {
    EXPECT_TRUE(accepted({word}).help) << word;
  }
  // --help is the usage text, not the help screen.
  for (const char* word : {"--help", "--HELP", "--hel"}) {
    // Long options match in either case and may be shortened while one option fits: --hel can only
    // be --help, but --h would also fit --header and is refused as ambiguous.
    EXPECT_TRUE(accepted({word}).usage) << word;
    EXPECT_FALSE(accepted({word}).help) << word;
  }
  EXPECT_TRUE(accepted({"data.txt", "--help"}).usage);
  EXPECT_TRUE(accepted({"--version"}).version);
  EXPECT_TRUE(accepted({"--VERSION"}).version);
  // With a file, -H is the header option.
  const CommandLine header = accepted({"-H", "data.txt"});
  EXPECT_FALSE(header.help);
  EXPECT_TRUE(header.reading.header);
  // After "--" the word -h is a word of the tail, so it no longer asks for help.
  EXPECT_FALSE(accepted({"--", "-h"}).help);
}

TEST(CommandLine, ValuesInEveryGnuForm) {
  // Five spellings of one request: separate values, attached values, long names with = or with a
  // blank, and a shortened long name with an option after the file. ^0.5, ^.5 and ^5E-1 must all
  // give the same exponent, and 0.5 is exact in a float, so comparing for equality is sound.
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"-p", "s", "-x", "log", "-y", "^0.5", "f"},
                                             {"-ps", "-xlog", "-y^0.5", "f"},
                                             {"--plot=scatter", "--x=log", "--y=^0.5", "f"},
                                             {"--plot", "sc", "--x", "log", "--y", "^.5", "f"},
                                             {"--pl=s", "-x", "log", "f", "--y=^5E-1"}}) {
    const CommandLine line = accepted(words);
    EXPECT_EQ(line.plotKind, PlotKind::Scatter);
    // Stops the test here if a transform is absent, since the lines below dereference both.
    ASSERT_TRUE(line.xTransform && line.yTransform);
    EXPECT_EQ(line.xTransform->kind, AxisTransform::Kind::Log);
    EXPECT_EQ(line.yTransform->kind, AxisTransform::Kind::Power);
    EXPECT_EQ(line.yTransform->exponent, 0.5f);
    EXPECT_EQ(line.tail, "f");
  }
}

TEST(CommandLine, TableOptions) {
  // H takes no value, so c can follow it in the same word and find its value in the next one. The
  // delimiter arrives as two characters, a backslash and a t, and must come out as one tab.
  const CommandLine line = accepted({"-Hc", "2,5", "-d", "\\t", "--rows=all", "f"});
  EXPECT_TRUE(line.reading.header);
  EXPECT_EQ(line.reading.xField, 2);
  EXPECT_EQ(line.reading.yField, 5);
  EXPECT_EQ(line.reading.delimiter, '\t');
  EXPECT_EQ(line.reading.rowLimit, ReadOptions::AllRows);
  EXPECT_EQ(accepted({"-n", "20", "-c3"}).reading.rowLimit, 20u);
  // A delimiter, weights or a decimal comma without columns is a usage error, which is why the
  // lines from here on name a column even where only the other option is checked.
  EXPECT_EQ(accepted({"-d;", "-c1"}).reading.delimiter, ';');
  EXPECT_EQ(accepted({"-c", "2", "-w", "1"}).reading.weightField, 1);
  EXPECT_EQ(accepted({"--weights=3", "-c2,4", "f"}).reading.weightField, 3);
  EXPECT_FALSE(line.reading.weighted());
  EXPECT_TRUE(accepted({"--decimal-comma", "-c1", "-d;"}).reading.decimalComma);
  EXPECT_TRUE(accepted({"--decimal", "-c", "2", "f"}).reading.decimalComma);
  const CommandLine plain = accepted({"f"});
  EXPECT_FALSE(plain.reading.byColumns());
  // Without -n the limit is MaxRows; reading every row has to be asked for with --rows=all.
  EXPECT_EQ(plain.reading.rowLimit, static_cast<std::size_t>(MaxRows));
}

TEST(CommandLine, ColumnsNameThePlotWithoutP) {
  // One field means a histogram and two a scatter plot. An explicit -p may repeat that choice but
  // not contradict it, and without either option the kind stays empty.
  EXPECT_EQ(accepted({"-c", "2", "f"}).plotKind, PlotKind::Histogram);
  EXPECT_EQ(accepted({"-c", "2,3", "f"}).plotKind, PlotKind::Scatter);
  EXPECT_EQ(accepted({"-p", "s", "-c", "2,3", "f"}).plotKind, PlotKind::Scatter);
  EXPECT_FALSE(accepted({"f"}).plotKind);
}

TEST(CommandLine, TimeAxes) {
  const struct {
    const char* value;
    bool x;
    bool y;
  } cases[] = {{"x", true, false}, {"y", false, true}, {"xy", true, true}, {"yx", true, true}};
  // Index 0 is the x axis and index 1 the y axis, and the order of the letters does not matter.
  for (const auto& c : cases) {
    const CommandLine line = accepted({"-p", "s", "-T", c.value, "f"});
    EXPECT_EQ(line.reading.timeAxes[0], c.x) << c.value;
    EXPECT_EQ(line.reading.timeAxes[1], c.y) << c.value;
  }
  // A transform of none does not clash with a time axis, while log on the same axis is refused.
  EXPECT_TRUE(accepted({"--time=x", "-x", "none", "f"}).reading.timeAxes[0]);
  EXPECT_FALSE(accepted({"f"}).reading.timeAxes[0]);
}

// The shared end of the messages for a delimiter that could belong to a number. F is among them
// because of hexadecimal numbers such as &H1F.
const std::string NumberDelimiter =
    "the delimiter is a character that no number holds (not a digit, a sign, a point, E, D, &, H, O, A to F, %, ! "
    "or #) (see man hiscat)";

// An unknown or ambiguous option, or one lacking its value, is named as typed; a refused value is
// shown under the long name, so -p bar is reported as --plot=bar. Numbers too long for an integer
// must be refused and not wrap around, hence the cases with twenty digits.
TEST(CommandLine, UsageErrorsSayWhatIsWrongInOneLine) {
  struct Case {
    std::vector<std::string> words;
    std::string line;
  };
  const std::vector<Case> cases{
      {{"--foo"}, "hiscat: unknown option --foo (see man hiscat)"},
      {{"-v"}, "hiscat: unknown option -v (see man hiscat)"},
      {{"--h"}, "hiscat: ambiguous option --h (see man hiscat)"},
      {{"-p"}, "hiscat: option -p needs a value (see man hiscat)"},
      {{"f", "--plot"}, "hiscat: option --plot needs a value (see man hiscat)"},
      {{"--header=1"}, "hiscat: option --header takes no value (see man hiscat)"},
      {{"-p", "h", "-p", "h"}, "hiscat: option --plot given twice (see man hiscat)"},
      {{"-p", "bar"}, "hiscat: --plot=bar: the plot is histogram or scatter (see man hiscat)"},
      {{"-x", "sqrt"}, "hiscat: --x=sqrt: the transform is none, log, ln or ^A with a number A (see man hiscat)"},
      {{"-x", "^two"}, "hiscat: --x=^two: the transform is none, log, ln or ^A with a number A (see man hiscat)"},
      {{"-x", "^1,5"}, "hiscat: --x=^1,5: the transform is none, log, ln or ^A with a number A (see man hiscat)"},
      {{"-p", "h", "-y", "ln"}, "hiscat: --y=ln: a histogram has no y axis (see man hiscat)"},
      {{"-c", "0"}, "hiscat: --columns=0: the columns are N or N,M, counted from 1 (see man hiscat)"},
      {{"-c", "1,x"}, "hiscat: --columns=1,x: the columns are N or N,M, counted from 1 (see man hiscat)"},
      {{"-p", "s", "-c", "2"},
       "hiscat: --columns=2: a scatter plot reads two columns (--columns=N,M) (see man hiscat)"},
      {{"-p", "h", "-c", "2,3"}, "hiscat: --columns=2,3: a histogram reads one column (--columns=N) (see man hiscat)"},
      {{"-d", "ab"}, "hiscat: --delimiter=ab: the delimiter is one character (\\t for a tab) (see man hiscat)"},
      {{"-d", "."}, "hiscat: --delimiter=.: " + NumberDelimiter},
      {{"-c1", "-d", "\""},
       "hiscat: --delimiter=\": the delimiter is not the double quote, which quotes a field (see man hiscat)"},
      {{"-c1", "-d", "\n"}, "hiscat: --delimiter=\n: the delimiter is not a line end (see man hiscat)"},
      {{"-d", ";", "f"}, "hiscat: --delimiter separates the columns of --columns, which is not given (see man hiscat)"},
      {{"-d", "e"}, "hiscat: --delimiter=e: " + NumberDelimiter},
      {{"-d", "&"}, "hiscat: --delimiter=&: " + NumberDelimiter},
      {{"-d", "F"}, "hiscat: --delimiter=F: " + NumberDelimiter},
      {{"-c", "32768"}, "hiscat: --columns=32768: a field number is at most 32767 (see man hiscat)"},
      {{"-c", "2,99999999999999999999"},
       "hiscat: --columns=2,99999999999999999999: a field number is at most 32767 (see man hiscat)"},
      {{"--decimal-comma", "f"},
       "hiscat: --decimal-comma reads the fields of --columns, which is not given (see man hiscat)"},
      {{"--decimal-comma", "-c", "1", "-d", ","},
       "hiscat: --delimiter=,: with --decimal-comma the comma is the decimal point, no separator (see man hiscat)"},
      {{"-T", "z"}, "hiscat: --time=z: the time axis is x, y or xy (see man hiscat)"},
      {{"-x", "log", "-T", "x"}, "hiscat: --x=log: a time axis takes no transform (--time=x) (see man hiscat)"},
      {{"-T", "xy", "-p", "s", "--y=^2"},
       "hiscat: --y=^2: a time axis takes no transform (--time=xy) (see man hiscat)"},
      {{"-T", "y", "-c", "2"}, "hiscat: --time=y: a histogram has no y axis (see man hiscat)"},
      {{"-c", "2", "-y", "log"}, "hiscat: --y=log: a histogram has no y axis (see man hiscat)"},
      {{"-n", "0"}, "hiscat: --rows=0: the rows are a number from 1 or all (see man hiscat)"},
      {{"-n", "-5"}, "hiscat: --rows=-5: the rows are a number from 1 or all (see man hiscat)"},
      {{"-n", "99999999999999999999"},
       "hiscat: --rows=99999999999999999999: the number of rows is too large (--rows=all reads every row) (see "
       "man hiscat)"},
      {{"-w", "0", "-c", "2"}, "hiscat: --weights=0: the weights are a field N, counted from 1 (see man hiscat)"},
      {{"-c", "2", "-w", "1,2"}, "hiscat: --weights=1,2: the weights are a field N, counted from 1 (see man hiscat)"},
      {{"-w", "1", "f"}, "hiscat: --weights counts the rows of --columns, which is not given (see man hiscat)"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = parse(c.words);
    ASSERT_TRUE(parsed.error) << c.line;
    EXPECT_EQ(parsed.error->line, c.line);
    // A refusal yields no CommandLine at all, so a caller cannot go on with a half-filled one.
    EXPECT_FALSE(parsed.commandLine);
  }
}

// The exponent of -x ^A is read as the exponent prompt reads a typed
// answer: the same texts taken, as the same numbers, the same refused.
TEST(CommandLine, ThePowersExponentIsReadAsTheTypedAnswer) {
  for (const std::string exponent : {"", " ", "-", ".", "E5", "2", "-1", " 1 5", "&H1F", "1E3", "1%", "two", "2a",
                                     "1,5", "1.2.3", "1E39", "&H1FFFF%", "1.5%", "--5"}) {
    SCOPED_TRACE("^" + exponent);
    // Stays empty whether parseNumber returns nothing or throws Failure; both count as a refused
    // answer, and the parser must then refuse the option too.
    std::optional<float> typed;
    try {
      typed = parseNumber(exponent, NumberRules::Keyboard);
    } catch (const Failure&) {
    }
    const ParsedCommandLine parsed = parse({"-x", "^" + exponent, "f"});
    ASSERT_EQ(parsed.commandLine.has_value(), typed.has_value());
    // Both sides refused the text, so there is no exponent to compare.
    if (!typed) continue;
    ASSERT_TRUE(parsed.commandLine->xTransform);
    EXPECT_EQ(parsed.commandLine->xTransform->kind, AxisTransform::Kind::Power);
    EXPECT_EQ(parsed.commandLine->xTransform->exponent, *typed);
  }
}

// A delimiter is refused exactly where the file rules can read it as part
// of a number: where some short text holding it is one number whole.
TEST(CommandLine, TheDelimiterIsNoCharacterANumberHolds) {
  // Tries the character between digits, before one, after one and within an & number, because some
  // characters count only in one place: a point shows in 1.1, but F only in &HF.
  const auto partOfANumber = [](char c) {
    const std::string one(1, c);
    for (const std::string& text : {"1" + one + "1", one + "1", "1" + one, "&H" + one, "&" + one + "1"}) {
      try {
        if (parseNumber(text, NumberRules::Keyboard)) return true;
      } catch (const Failure&) {
        return true;  // read, and too large or of the wrong type
      }
    }
    return false;
  };
  // Covers the printable ASCII characters except the blank. A blank would break the comparison
  // below, since 1 1 reads as one number and yet a blank is allowed as a delimiter.
  for (char c = '!'; c <= '~'; ++c) {
    if (c == '"') continue;  // refused for the quotes of a field
    SCOPED_TRACE(std::string(1, c));
    const ParsedCommandLine parsed = parse({"-c", "1", "-d", std::string(1, c), "f"});
    // Compares in both directions: a character wrongly accepted fails here just as one refused
    // without need.
    EXPECT_EQ(parsed.error.has_value(), partOfANumber(c));
  }
  // Blanks and tabs are passed over inside a number, and may separate.
  EXPECT_EQ(accepted({"-c", "1", "-d", " ", "f"}).reading.delimiter, ' ');
  EXPECT_EQ(accepted({"-c", "1", "-d", "\\t", "f"}).reading.delimiter, '\t');
}

}  // namespace
}  // namespace hiscat

// The plot's values through the real program: --axes on the written
// screen (counts against an independent count, edges against the bins,
// nothing over a cell of the plot or panel), --table against the bars the
// histogram draws, from files and pipes, and --help's usage.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "detached_run.hpp"
#include "e2e_fixture.hpp"
#include "program_screens.hpp"

namespace hiscat::e2e {
namespace {

// One data set and the transform it is plotted with. plotted must do to the values what transform
// makes the program do, and fileValue must undo it, because the tests build bins from plotted and
// translate their edges back with fileValue.
struct ValuesCase {
  const char* name;
  Column values;
  std::string transform;  // the -x option's value
  Column (*plotted)(const Column&);
  // A value of the plotted axis in the file's units.
  long double (*fileValue)(long double);
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const ValuesCase& c, std::ostream* os) { *os << c.name; }

Column same(const Column& c) { return c; }
// powerColumn takes an exponent as well, so these wrappers fix it to fit the plotted pointer's
// signature.
Column squared(const Column& c) { return powerColumn(c, 2); }
Column rooted(const Column& c) { return powerColumn(c, 0.5f); }
Column inverted(const Column& c) { return powerColumn(c, -1); }
long double asIs(long double v) { return v; }

// Expands runs in order: {{0, 1}, {0.5f, 6}} gives one 0 and then six times 0.5. The times must
// not be negative, as the cast would make them huge.
Column repeated(std::initializer_list<std::pair<float, int>> runs) {
  Column values;
  for (const auto& [value, times] : runs) values.insert(values.end(), static_cast<std::size_t>(times), value);
  return values;
}

// Each value is computed from its index rather than by adding up steps, so rounding errors do not
// pile up. stepped(-2.5f, 0.25f, 17) ends at -2.5 + 0.25 * 16 = 1.5.
Column stepped(float from, float step, int count) {
  Column values;
  for (int i = 0; i < count; ++i) values.push_back(from + step * static_cast<float>(i));
  return values;
}

// In OneHugeBinAndTinyOnes the 900 values of bin 6 reach row 5, while the 7 of bin 1 give 22 - 7 *
// 17 / 900 = 21.87 and so row 22, the same as an empty bin. Inverse turns the order round: its
// lowest plotted value, 1 / 15.5, comes from the file's largest.
const std::vector<ValuesCase> Cases = {
    {"EqualCounts", oneTo(100), "none", same, asIs},
    {"OneHugeBinAndTinyOnes", repeated({{0, 1}, {0.5f, 6}, {1.5f, 2}, {2.5f, 4}, {3.5f, 2}, {5.5f, 900}, {10, 1}}),
     "none", same, asIs},
    {"NegativeAndFractionalEdges", stepped(-2.5f, 0.25f, 17), "none", same, asIs},
    {"BeyondE11", stepped(1.5E+11f, 4E+10f, 40), "none", same, asIs},
    {"Log", stepped(1, 7, 143), "log", logColumn, [](long double v) { return std::pow(10.0L, v); }},
    {"Ln", stepped(1, 3, 170), "ln", lnColumn, [](long double v) { return std::exp(v); }},
    {"Square", stepped(1, 1, 50), "^2", squared, [](long double v) { return std::sqrt(v); }},
    {"SquareRoot", stepped(2, 3, 60), "^0.5", rooted, [](long double v) { return v * v; }},
    {"Inverse", stepped(1, 0.5f, 30), "^-1", inverted, [](long double v) { return 1 / v; }},
};

// The written screen as rows of 80 code points.
std::vector<std::u32string> screenOf(const std::string& plain) {
  std::vector<std::u32string> rows;
  std::istringstream lines(plain);
  for (std::string line; std::getline(lines, line) && rows.size() < 25;) {
    std::u32string row = fromUtf8(line);
    // Blanks at a line's end may be missing from the text, so each row is filled up to 80; with
    // the rows added below, callers can index all 25 x 80 cells unchecked.
    row.resize(80, U' ');
    rows.push_back(row);
  }
  rows.resize(25, std::u32string(80, U' '));
  return rows;
}

std::string narrow(const std::u32string& text) { return toUtf8(text); }

// "12k", "1.5M", "2.5E-7", "-0.3": the value an axis text stands for.
double valueOf(const std::string& text) {
  // strtod takes an exponent such as E-7 itself and leaves a lone E behind, since no digits follow
  // it. So "2.5E-7" has no suffix, while "2E" has the suffix E, worth 1000^6.
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  const std::string suffix(end);
  const std::string suffixes = "kMGTPE";
  // The size test comes first because find would report an empty suffix at position 0, which is k.
  if (suffix.size() == 1 && suffixes.find(suffix) != std::string::npos) {
    // The position in the list gives the power: M is at 1, so "1.5M" is 1.5 * 1000^2.
    value *= std::pow(1000.0, static_cast<double>(suffixes.find(suffix) + 1));
  } else if (!suffix.empty()) {
    ADD_FAILURE() << "not a number text: " << text;
  }
  return value;
}

// The range's ends, and edge k of the model's bins in plotted units.
struct PlottedRange {
  long double lo, hi;
  // k runs from 0 (lo) to 10 (hi); bin k lies between edge(k - 1) and edge(k).
  long double edge(int k) const { return lo + (hi - lo) * k / 10; }
};
// The column must not be empty, as the range starts from its first value.
PlottedRange rangeOf(const Column& plotted) {
  PlottedRange range{plotted.front(), plotted.front()};
  for (float v : plotted) {
    // The type is spelled out because std::min cannot deduce one from a long double and a float.
    range.lo = std::min<long double>(range.lo, v);
    range.hi = std::max<long double>(range.hi, v);
  }
  return range;
}

class PlotValues : public ::testing::TestWithParam<ValuesCase> {};

// Runs the same plot with and without --axes and takes the plain screen as the reference for what
// may not change. The counts are then checked against histogramModel and the edge texts against
// PlottedRange, neither of which uses the program's output.
TEST_P(PlotValues, AxesShowTheCountsAndEdgesOverNoCellOfThePlot) {
  const ValuesCase& c = GetParam();
  TempDir dir;
  dir.write("data.txt", numberLines(c.values));
  const DetachedRun plain = runDetached(dir, "$HISCAT -p h -x '" + c.transform + "' data.txt");
  const DetachedRun axes = runDetached(dir, "$HISCAT -p h --axes -x '" + c.transform + "' data.txt");
  ASSERT_TRUE(plain.status && plain.status->exited && plain.status->code == 0) << plain.errors;
  ASSERT_TRUE(axes.status && axes.status->exited && axes.status->code == 0) << axes.errors;
  EXPECT_EQ(axes.errors, plain.errors);
  const std::vector<std::u32string> before = screenOf(plain.output);
  const std::vector<std::u32string> after = screenOf(axes.output);

  // Every cell of the plain screen stays; the option writes only on blanks.
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      if (before[row][column] != U' ') {
        EXPECT_EQ(after[row][column], before[row][column]) << "row " << row + 1 << ", column " << column + 1;
      }
    }
  }

  const HistogramModel model = histogramModel(c.plotted(c.values));
  // The margin is measured in bin widths, as the model rescales values to 0 to 10. Values exactly
  // on a threshold do not reduce it.
  ASSERT_GT(model.margin, 1e-4L) << "a value lies too close to a bin edge for an independent count";
  int sum = 0;
  for (int k = 1; k <= 10; ++k) {
    const int top = model.tops[static_cast<std::size_t>(k - 1)];
    // Index 5k - 1 is column 5k, inside bin k's bar and clear of the columns 5k - 2 and 5k + 3
    // that it shares with its neighbours.
    EXPECT_EQ(before[top - 1][5 * k - 1], Shade) << "bin " << k << "'s top as the model has it";
    // The count stands on the row above the bar's top, in the four columns 5k - 1 to 5k + 2:
    // columns 4 to 7 for bin 1. An empty bin must show 0 there.
    std::string count = narrow(after[top - 2].substr(static_cast<std::size_t>(5 * k - 2), 4));
    count = count.substr(count.find_first_not_of(' '), count.find_last_not_of(' ') - count.find_first_not_of(' ') + 1);
    EXPECT_EQ(count, std::to_string(model.counts[static_cast<std::size_t>(k - 1)])) << "bin " << k;
    // atoi is enough because no case has a count above four digits, so none is shortened with a
    // suffix.
    sum += std::atoi(count.c_str());
  }
  EXPECT_EQ(sum, static_cast<int>(c.values.size()));

  // Edges 0, 2, ... 10 under the frame, each over its column, in the file's
  // units to the four digits shown.
  const PlottedRange range = rangeOf(c.plotted(c.values));
  const std::string scale = narrow(after[23]);
  std::istringstream words(scale);
  std::vector<std::string> texts;
  for (std::string word; words >> word;) texts.push_back(word);
  ASSERT_EQ(texts.size(), 6u) << scale;
  // The search goes on behind the previous text, so a short text such as "1" is not found again
  // inside an earlier one.
  std::size_t from = 0;
  for (int i = 0; i < 6; ++i) {
    const int k = 2 * i;
    const std::size_t at = scale.find(texts[static_cast<std::size_t>(i)], from);
    from = at + texts[static_cast<std::size_t>(i)].size();
    // at + 1 is the text's first column and from its last, so these two checks together ask that
    // the text covers column 5k + 3, the bin edge's own: 3 for edge 0, 53 for edge 10.
    EXPECT_LE(at + 1, static_cast<std::size_t>(5 * k + 3)) << texts[static_cast<std::size_t>(i)];
    EXPECT_GE(from, static_cast<std::size_t>(5 * k + 3)) << texts[static_cast<std::size_t>(i)];
    const double expected = static_cast<double>(c.fileValue(range.edge(k)));
    // fabs is needed for Inverse, where the upper end of the plotted range is the smaller value in
    // the file's units.
    const double spread = std::fabs(static_cast<double>(c.fileValue(range.hi) - c.fileValue(range.lo)));
    // Rounding to four digits shifts a value by at most 5e-4 of itself, which the first term
    // covers. The second keeps some tolerance where the expected edge is 0, as at edge 0 of
    // OneHugeBinAndTinyOnes: 10 * 1e-6.
    EXPECT_NEAR(valueOf(texts[static_cast<std::size_t>(i)]), expected, std::fabs(expected) * 6e-4 + spread * 1e-6)
        << "edge " << k << ": " << scale;
  }
  EXPECT_NE(narrow(after[0]).find("data.txt - histogram of "), std::string::npos) << narrow(after[0]);
}

// The table's lines: lower edge, upper edge, count.
struct TableLine {
  // The edges stay text so that neighbouring lines can be compared character by character.
  std::string lower, upper;
  int count;
};
std::vector<TableLine> tableLines(const std::string& text) {
  std::vector<TableLine> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    TableLine parsed;
    std::getline(fields, parsed.lower, '\t');
    std::getline(fields, parsed.upper, '\t');
    fields >> parsed.count;
    lines.push_back(parsed);
  }
  return lines;
}

// Computes each bar's top from the table's count and compares it with the row where the histogram
// really drew it, so table and plot are held to each other and not to the model's counts.
TEST_P(PlotValues, TableCountsAreTheBarsOfTheHistogramFromAFileAndAPipe) {
  const ValuesCase& c = GetParam();
  TempDir dir;
  dir.write("data.txt", numberLines(c.values));
  const DetachedRun plot = runDetached(dir, "$HISCAT -p h -x '" + c.transform + "' data.txt");
  const DetachedRun file = runDetached(dir, "$HISCAT --table -x '" + c.transform + "' data.txt");
  const DetachedRun pipe = runDetached(dir, "cat data.txt | $HISCAT --table -x '" + c.transform + "' -");
  ASSERT_TRUE(file.status && file.status->exited && file.status->code == 0) << file.errors;
  EXPECT_EQ(pipe.output, file.output);
  EXPECT_EQ(file.errors, plot.errors);

  const std::vector<TableLine> lines = tableLines(file.output);
  ASSERT_EQ(lines.size(), 10u) << file.output;
  // The bars as the histogram drew them: each bin's top row.
  const std::vector<std::u32string> screen = screenOf(plot.output);
  // Bars are scaled to the fullest bin, so the largest count is needed before any top can be
  // computed.
  int highest = 0;
  for (const TableLine& line : lines) highest = std::max(highest, line.count);
  const PlottedRange range = rangeOf(c.plotted(c.values));
  int sum = 0;
  for (int k = 1; k <= 10; ++k) {
    const TableLine& line = lines[static_cast<std::size_t>(k - 1)];
    // Goes down column 5k to the first shaded cell; the shared edge columns would show a taller
    // neighbour's bar instead. Reaching 23 means no bar was found.
    int drawnTop = 3;
    while (drawnTop < 23 && screen[drawnTop - 1][5 * k - 1] != Shade) ++drawnTop;
    // The fullest bin comes out at row 5 and an empty one at row 22. Ties go to the even row: 2 of
    // at most 4 gives 22 - 8.5 = 13.5, so row 14.
    const auto top = static_cast<int>(std::nearbyint(22.0L - static_cast<long double>(line.count) * 17 / highest));
    EXPECT_EQ(top, drawnTop) << "bin " << k;
    sum += line.count;
    if (k < 10) {
      // One bin's upper edge must be written exactly as the next bin's lower edge.
      EXPECT_EQ(line.upper, lines[static_cast<std::size_t>(k)].lower) << "bin " << k;
    }
    const double upper = std::strtod(line.upper.c_str(), nullptr);
    const double expected = static_cast<double>(c.fileValue(range.edge(k)));
    EXPECT_NEAR(upper, expected, std::fabs(expected) * 1e-6) << "edge " << k;
  }
  EXPECT_EQ(sum, static_cast<int>(c.values.size()));
}

// The case's name becomes part of the test's name, so names in Cases must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, PlotValues, ::testing::ValuesIn(Cases),
                         [](const auto& p) { return std::string(p.param.name); });

// A count past four digits takes its short form, and every row read with
// --rows=all is counted by the table.
TEST(PlotValuesMany, ShortCountsAndEveryRow) {
  TempDir dir;
  dir.write("many.txt", numberLines(repeated({{1, 12345}, {2, 3}, {10, 1}})));
  const DetachedRun axes = runDetached(dir, "$HISCAT -p h -a --rows=all many.txt");
  const std::vector<std::u32string> screen = screenOf(axes.output);
  // Bin 1 is the fullest, so its top is row 5 and its count stands on row 4, columns 4 to 7; 12345
  // is cut to 12k and filled with a blank.
  EXPECT_EQ(narrow(screen[3].substr(3, 4)), "12k ") << narrow(screen[3]);
  const DetachedRun all = runDetached(dir, "$HISCAT --table --rows=all many.txt");
  const DetachedRun limited = runDetached(dir, "cat many.txt | $HISCAT --table -");
  EXPECT_EQ(all.output,
            "1\t1.9\t12345\n1.9\t2.8\t3\n2.8\t3.7\t0\n3.7\t4.6\t0\n4.6\t5.5\t0\n5.5\t6.4\t0\n6.4\t7.3\t0\n"
            "7.3\t8.2\t0\n8.2\t9.1\t0\n9.1\t10\t1\n");
  EXPECT_EQ(all.errors, "");
  // The first 1500 rows only, all of them 1: a histogram needs values that differ.
  EXPECT_TRUE(limited.status && limited.status->code == 2);
  EXPECT_EQ(limited.output, "");
}

// Every failure of the histogram: the same status and line, no table.
TEST(TableFailure, IsTheHistogramsStatusAndLine) {
  TempDir dir;
  dir.write("flat.txt", numberLines({5, 5, 5}));
  dir.write("zero.txt", numberLines({0, 1, 2}));
  dir.write("empty.txt", "");
  // The arguments go into the shell command unquoted, so an entry with blanks becomes several
  // arguments.
  for (const std::string args : {"missing.txt", "flat.txt", "-x log zero.txt", "empty.txt", "-x ^40 -c 1 flat.txt"}) {
    SCOPED_TRACE(args);
    const DetachedRun plot = runDetached(dir, "$HISCAT -p h " + args);
    const DetachedRun table = runDetached(dir, "$HISCAT --table " + args);
    ASSERT_TRUE(plot.status && table.status);
    EXPECT_EQ(table.status->code, plot.status->code);
    EXPECT_EQ(table.status->code, 2);
    EXPECT_EQ(table.errors, plot.errors);
    EXPECT_EQ(table.output, "");
  }
  const DetachedRun usage = runDetached(dir, "$HISCAT --table -p s flat.txt");
  // A wrong combination of options ends with status 1, unlike the failures above, which end with
  // 2.
  EXPECT_EQ(usage.status->code, 1);
  EXPECT_EQ(usage.errors, "hiscat: --table writes a histogram's bins, not a scatter plot (see man hiscat)\n");
  EXPECT_EQ(usage.output, "");
}

// With keys on a terminal of 80 x 24 the plot with its values is the one
// written as text with -p: its row 24 included.
TEST(AxesOnATerminal, AreTheSameCellsAsInPlainText) {
  TempDir dir;
  dir.write("data.txt", numberLines(stepped(1, 7, 143)));
  const DetachedRun plain = runDetached(dir, "$HISCAT -p h -x log -a data.txt");
  const std::vector<std::u32string> expected = screenOf(plain.output);
  PtySession session(hiscat(dir, {"--axes", "data.txt"}, 24, 80));
  // Keys are sent once the menu is on the screen.
  ASSERT_TRUE(session.waitFor([&] { return session.row(10).find("histogram [enter]") != std::string::npos; }));
  // Enter picks the histogram and 2 picks log(x), the same plot as -x log above. The transform
  // menu comes up because the data's smallest value is 1, above 0.
  session.send("\r2\r");
  const auto same = [&] {
    for (int row = 1; row <= 24; ++row) {
      for (int column = 1; column <= 80; ++column) {
        // The session counts rows and columns from 1, the expected screen from 0.
        if (session.cell(row, column) != expected[row - 1][column - 1]) return false;
      }
    }
    return true;
  };
  // The plot arrives piece by piece, so the whole comparison is repeated until it holds or the
  // wait ends.
  EXPECT_TRUE(session.waitFor(same)) << "row 24: " << session.row(24) << "\nrow 1: " << session.row(1);
  session.send("\r");
  expectCleanEnd(session, 0);
}

// No terminal is needed or touched: on one too small to run, the table is
// all the terminal gets, and --help's usage the same.
TEST(NoTerminal, TableAndUsageOnATerminalTooSmallToRun) {
  TempDir dir;
  dir.write("data.txt", numberLines(oneTo(10)));
  {
    PtySession session(hiscat(dir, {"--table", "data.txt"}, 20, 70));
    // The run must have ended before its output is compared, or the last lines could still be on
    // their way.
    expectCleanEnd(session, 0);
    // The terminal turns each line end into CR-LF, hence \r\n here where the detached runs show
    // \n.
    EXPECT_EQ(session.output(),
              "1\t1.9\t1\r\n1.9\t2.8\t1\r\n2.8\t3.7\t1\r\n3.7\t4.6\t1\r\n4.6\t5.5\t1\r\n"
              "5.5\t6.4\t1\r\n6.4\t7.3\t1\r\n7.3\t8.2\t1\r\n8.2\t9.1\t1\r\n9.1\t10\t1\r\n");
  }
  {
    PtySession session(hiscat(dir, {"--help"}, 20, 70));
    expectCleanEnd(session, 0);
    EXPECT_EQ(session.output().rfind("Usage: hiscat [OPTION]...", 0), 0u) << session.output();
    // Without an escape character no control sequence can have been sent to the terminal.
    EXPECT_EQ(session.output().find('\x1b'), std::string::npos);
    EXPECT_EQ(session.errorOutput(), "");
  }
}

}  // namespace
}  // namespace hiscat::e2e

// Real tables plotted by column (-c, -d, -H), every row (--rows), values
// beyond 1E+11 and mixed line ends: whole screens against the plot models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e_fixture.hpp"
#include "program_screens.hpp"

namespace hiscat::e2e {
namespace {

// Runs the program on tables written to a temporary directory and compares whole screens with
// pictures drawn from models of the same values. Histogram cases share one helper, which works out
// from the arguments and the lowest value which menus come first; scatter cases send their own
// keys. Keys have to follow the order of the screens: menus, plot, closing screen. The status and
// the error output are checked once the program has ended.
const std::string Enter = "\r";

// A histogram run to its panel and on to the closing screen: Enter at the
// plot menu (none with -c, which names the plot), Enter at the x transform
// menu when the minimum is above 0.
void expectHistogram(const TempDir& dir, const std::vector<std::string>& args, const Column& values,
                     const PanelTexts& panel, const std::string& errors = "") {
  // The model decides where each bar ends, so a value too close to a bin threshold could be
  // counted in the neighbouring bin by a slightly different rounding. Such data stops the helper
  // before the program starts. A failed ASSERT returns from this helper only; the calling test
  // goes on.
  const HistogramModel model = histogramModel(values);
  ASSERT_GT(model.margin, 1e-5L) << "no value may lie near a bin threshold";
  PtySession session(hiscat(dir, args));
  // The short option is recognised only as an argument of its own: with "-c2" this would be false
  // and the helper would wait for a plot menu.
  const bool byColumns = std::any_of(
      args.begin(), args.end(), [](const std::string& arg) { return arg == "-c" || arg.starts_with("--columns"); });
  if (!byColumns) {
    ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
    session.send(Enter);
  }
  // With no values the lowest stays at 1E+11, which is above 0, so the x transform menu is
  // expected for an empty column too.
  float lowest = values.empty() ? 1e11f : values.front();
  for (const float v : values) lowest = std::min(lowest, v);
  if (lowest > 0) {
    ASSERT_TRUE(showsScreen(session, transformMenu('x'), "of the x transform menu"));
    session.send(Enter);
  }
  ScreenPicture plot = plotScreen(panel);
  drawBars(plot, model.tops);
  ASSERT_TRUE(showsScreen(session, plot, "of the histogram"));
  session.send("x");
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
  // The comparison is exact: a caller that passes no errors also checks that the program wrote no
  // note.
  EXPECT_EQ(session.errorOutput(), errors);
}

TEST(Tables, APsLikeTableByItsSecondColumn) {
  TempDir dir;
  dir.write("ps.txt",
            "    PID   RSS    VSZ COMMAND\n"
            "      1 12800 167000 /sbin/init splash\n"
            "    412  6400  98000 /lib/systemd/systemd-journald\n"
            "    977  3200  12000 -bash\n"
            "   1203 51200 812000 /usr/bin/python3 -m http.server\n"
            "   1388  9600 220000 ps -eo pid,rss,vsz,comm\n");
  // Fields count from 1 and the leading blanks make no empty field: in "      1 12800 167000"
  // field 2 is 12800. The blanks inside COMMAND do no harm, as they come after the chosen column.
  expectHistogram(dir, {"-H", "-c", "2", "ps.txt"}, {12800, 6400, 3200, 51200, 9600},
                  {"x-min = 3200", "x-max = 51200", "", "", "n = 5"});
}

TEST(Tables, AnLsLikeListingBySizeLeavesTheTotalLineOut) {
  TempDir dir;
  dir.write("ls.txt",
            "total 2140\n"
            "-rw-r--r-- 1 ann ann    1200 Dec 20 10:02 a.txt\n"
            "-rw-r--r-- 1 ann ann   48000 Dec 21 11:15 b.log\n"
            "drwxr-xr-x 2 ann ann    4096 Dec 22 09:30 c\n"
            "-rwxr-xr-x 1 ann ann 2000000 Dec 23 17:45 d.bin\n");
  // "total 2140" has two fields, so it is left out with a note, and n = 4 counts the other lines.
  // The run still ends with status 0.
  expectHistogram(dir, {"--columns=5", "ls.txt"}, {1200, 48000, 4096, 2000000},
                  {"x-min = 1200", "x-max = 2000000", "", "", "n = 4"},
                  "hiscat: ls.txt: line 1: no field 5; 1 line left out\n");
}

TEST(Tables, ASemicolonTableWithAHeaderGuessedAndNoted) {
  TempDir dir;
  dir.write("sizes.txt", "Package;Installed-Size\nawk;1200\nbash;7100\ncoreutils;17800\n");
  // Neither the separator nor the header is given in the arguments. The header is left out all the
  // same, but unlike a run with -H this leaves a note on the error output.
  expectHistogram(dir, {"-c", "2", "sizes.txt"}, {1200, 7100, 17800},
                  {"x-min = 1200", "x-max = 17800", "", "", "n = 3"},
                  "hiscat: sizes.txt: line 1: \"Package;Installed-Size\" holds no number and was left out (a "
                  "header? -H says so)\n");
}

// A quoted CSV with a header and an empty first field on every line.
TEST(Tables, AQuotedCsvWithALeadingCommaAsAScatterPlot) {
  TempDir dir;
  dir.write("people.csv",
            "\"\",\"height\",\"weight\"\r\n"
            ",\"150\",\"50\"\r\n"
            ",\"160\",\"70\"\r\n"
            ",\"200\",\"90\"\r\n");
  // The empty first field counts as field 1, which makes height 2 and weight 3. If it were
  // skipped, column 2 would be the weight and there would be no column 3.
  PtySession session(hiscat(dir, {"-H", "-c", "2,3", "people.csv"}));
  ASSERT_TRUE(showsScreen(session, transformMenu('x'), "of the x transform menu"));
  session.send(Enter);
  ASSERT_TRUE(showsScreen(session, transformMenu('y'), "of the y transform menu"));
  session.send(Enter);
  ScreenPicture plot = plotScreen({"x-min = 150", "x-max = 200", "y-min = 50", "y-max = 90", "n = 3"});
  for (const Mark& mark : scatterMarks({150, 160, 200}, {50, 70, 90})) plot.put(mark.row, mark.column, U'O');
  ASSERT_TRUE(showsScreen(session, plot, "of the scatter plot"));
  session.send("x");
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
  EXPECT_EQ(session.errorOutput(), "");
}

// Two columns name the scatter plot: no plot menu, the x menu first; and
// -p with the other kind is a usage error.
TEST(Tables, TwoColumnsNameTheScatterPlot) {
  TempDir dir;
  dir.write("t.txt", "1 2\n3 4\n");
  PtySession session(hiscat(dir, {"-c", "1,2", "t.txt"}));
  ASSERT_TRUE(showsScreen(session, transformMenu('x'), "of the x transform menu"));
  // Both Enters go at once, the first for the x menu and the second for the y menu, which comes up
  // because the lowest y, 2, is above 0.
  session.send("\r\r");
  ScreenPicture plot = plotScreen({"x-min = 1", "x-max = 3", "y-min = 2", "y-max = 4", "n = 2"});
  for (const Mark& mark : scatterMarks({1, 3}, {2, 4})) plot.put(mark.row, mark.column, U'O');
  ASSERT_TRUE(showsScreen(session, plot, "of the scatter plot"));
  session.send("x");
  expectCleanEnd(session, 0);
  // The arguments contradict each other, so the run ends by itself with status 1 and no key is
  // sent.
  PtySession refused(hiscat(dir, {"-p", "h", "-c", "1,2", "t.txt"}));
  expectCleanEnd(refused, 1);
  EXPECT_EQ(refused.errorOutput(),
            "hiscat: --columns=1,2: a histogram reads one column (--columns=N) (see man hiscat)\n");
}

// Millisecond timestamps, about 1.7E+12: the true range and the true bins.
TEST(LargeValues, MillisecondTimestampsKeepTheirRange) {
  const std::vector<int> counts{23, 8, 1, 43, 18, 245, 660, 76, 132, 129};
  Column values;
  const double start = 1.6E+12;
  const double binWidth = 1.0E+10;
  for (std::size_t bin = 0; bin < counts.size(); ++bin) {
    for (int k = 0; k < counts[bin]; ++k) {
      // The values of a bin spread from 0.25 to below 0.75 of its width, well away from the
      // thresholds. The single value of bin 2 is 1.6E+12 + 2.25 * 1E+10 = 1.6225E+12. Floats of
      // this size are 131072 apart, tiny beside a quarter bin of 2.5E+9.
      values.push_back(
          static_cast<float>(start + (static_cast<double>(bin) + 0.25 + 0.5 * k / counts[bin]) * binWidth));
    }
  }
  // The two end values fix the range at 1.6E+12 to 1.7E+12, so that the program's ten bins are the
  // ones filled above. They add one to the first and last counts, 23 to 24 and 129 to 130, and
  // bring n from 1335 to 1337.
  values.push_back(static_cast<float>(start));
  values.push_back(static_cast<float>(start + 10 * binWidth));
  TempDir dir;
  dir.write("ms.txt", numberLines(values));
  HistogramModel model = histogramModel(values);
  ASSERT_EQ(model.counts, (std::array<int, 10>{24, 8, 1, 43, 18, 245, 660, 76, 132, 130}));
  expectHistogram(dir, {"ms.txt"}, values, {"x-min = 1.6E+12", "x-max = 1.7E+12", "", "", "n = 1337"});
}

TEST(LargeValues, AColumnFrom1E11To1E15) {
  TempDir dir;
  dir.write("big.txt", lines({"1E+11", "1E+12", "1E+13", "1E+14", "5E+14", "1E+15"}));
  const Column values{1E+11f, 1E+12f, 1E+13f, 1E+14f, 5E+14f, 1E+15f};
  // A bin is (1E+15 - 1E+11) / 10 = 9.999E+13 wide. The first threshold is thus 1.0009E+14, just
  // above 1E+14, which leaves four values in bin 0; 5E+14 lies 4.9995 widths up, in bin 4.
  ASSERT_EQ(histogramModel(values).counts, (std::array<int, 10>{4, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  expectHistogram(dir, {"big.txt"}, values, {"x-min = 1E+11", "x-max = 1E+15", "", "", "n = 6"});
}

// Every row of a file of 200,000, and a limit that stops short of them.
TEST(EveryRow, TwoHundredThousandRows) {
  constexpr int Rows = 200000;
  Column values;
  std::string text;
  for (int i = 0; i < Rows; ++i) {
    // 7919 shares no factor with 1000, so every block of 1000 rows holds each value from 1 to 1000
    // once. The largest product, 199999 * 7919, is about 1.58E+9 and fits an int; from about
    // 271,000 rows on it would overflow.
    const int value = 1 + (i * 7919) % 1000;
    values.push_back(static_cast<float>(value));
    text += std::to_string(value) + "\n";
  }
  TempDir dir;
  dir.write("rows.txt", text);
  expectHistogram(dir, {"--rows=all", "rows.txt"}, values, {"x-min = 1", "x-max = 1000", "", "", "n = 200000"});
  // The first 150000 rows are 150 whole blocks, so the range stays 1 to 1000 and only the counts
  // change. The panel then says "n >" because rows remain unread.
  const Column first(values.begin(), values.begin() + 150000);
  expectHistogram(dir, {"-n", "150000", "rows.txt"}, first, {"x-min = 1", "x-max = 1000", "", "", "n > 150000"},
                  "hiscat: rows.txt: line 150001: not read, nor any line after it: only the first 150000 rows are "
                  "read\n");
}

// A scatter plot of more rows than the default, by columns.
TEST(EveryRow, AScatterPlotOfThreeThousandRows) {
  Column xs;
  Column ys;
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    xs.push_back(static_cast<float>(i % 50));
    ys.push_back(static_cast<float>((i * 7) % 19));
    text += std::to_string(i) + " " + std::to_string(i % 50) + " " + std::to_string((i * 7) % 19) + "\n";
  }
  TempDir dir;
  dir.write("pairs.txt", text);
  PtySession session(hiscat(dir, {"-c", "2,3", "--rows=all", "pairs.txt"}));
  // The lowest x and y are both 0, so neither transform menu appears and the plot is the first
  // screen. The pairs repeat after 50 * 19 = 950 rows, yet n counts all 3000.
  ScreenPicture plot = plotScreen({"x-min = 0", "x-max = 49", "y-min = 0", "y-max = 18", "n = 3000"});
  for (const Mark& mark : scatterMarks(xs, ys)) plot.put(mark.row, mark.column, U'O');
  ASSERT_TRUE(showsScreen(session, plot, "of the scatter plot"));
  session.send("x");
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
  EXPECT_EQ(session.errorOutput(), "");
}

// CR LF, then lone LFs: four rows, as a file of one kind of line end.
TEST(LineEnds, MixedLineEndsReadAsOneKind) {
  TempDir dir;
  dir.write("mixed.txt", "5\r\n1\n2\r3\n");
  // The CR LF after 5 ends one row, not two, and the lone CR between 2 and 3 ends a row as well;
  // otherwise n would not be 4.
  expectHistogram(dir, {"mixed.txt"}, {5, 1, 2, 3}, {"x-min = 1", "x-max = 5", "", "", "n = 4"});
}

}  // namespace
}  // namespace hiscat::e2e

// --axes on the screen model: the short number texts, the bins the
// histogram exposes, and the cells the option adds, never over one that the
// plot or the panel draws.

#include <cmath>
#include <string>
#include <vector>

#include "plot/plot_values.hpp"
#include "plot/plots.hpp"
#include "plot_fixture.hpp"

namespace hiscat {
namespace {

TEST(ShortNumber, KeepsTheDigitsAskedForAndShortensLargeAndTinyValues) {
  struct Case {
    double value;
    int significant;
    const char* text;
  };
  // Rounding comes before the choice of suffix: 9999.6 to four digits is 10000 and so 10k, while
  // 9999.4 stays 9999. Zeros at the end are dropped, as in 0.25, and 1E+22 and 1.5E-7 are written
  // with an exponent.
  for (const Case& c : std::vector<Case>{
           {0, 4, "0"},
           {0.25, 4, "0.25"},
           {-3.5, 4, "-3.5"},
           {3.9810717, 4, "3.981"},
           {146.69999, 4, "146.7"},
           {1000, 4, "1000"},
           {9999.4, 4, "9999"},
           {9999.6, 4, "10k"},
           {12345, 4, "12.35k"},
           {12345, 2, "12k"},
           {999999, 3, "1M"},
           {1.2E+11, 4, "120G"},
           {-2.5E+15, 3, "-2.5P"},
           {1E+22, 4, "1E22"},
           {0.001259, 4, "0.001259"},
           {1.5E-7, 4, "1.5E-7"},
       }) {
    EXPECT_EQ(shortNumber(c.value, c.significant), c.text) << c.value << " in " << c.significant;
  }
}

TEST(ShortCount, FitsFourCharacters) {
  struct Case {
    std::int32_t count;
    const char* text;
  };
  // A suffix keeps the text to four characters: 12345 is 12k because 12.3k has five, while 1.2M
  // just fits. 999999 has to become 1M, as 1000k is again too long. The last case is the largest
  // int32_t.
  for (const Case& c : std::vector<Case>{{0, "0"},
                                         {1, "1"},
                                         {9999, "9999"},
                                         {10000, "10k"},
                                         {12345, "12k"},
                                         {147000, "147k"},
                                         {999999, "1M"},
                                         {1234567, "1.2M"},
                                         {2147483647, "2.1G"}}) {
    EXPECT_EQ(shortCount(c.count), c.text) << c.count;
  }
}

// The screen of the same run without --axes and with it.
class AxesTest : public PlotTest {
 protected:
  // Leaves state as the run with the option drew it.
  void drawBoth(const std::vector<float>& xs, const std::vector<float>& ys, PlotKind kind) {
    // The order matters: tests read bins and counts from state afterwards, so the run with the
    // option must be the second. Each run starts from a new state, which is why load comes after
    // the reset.
    for (const bool axes : {false, true}) {
      state = RunState{};
      state.fileName = "data.txt";
      state.showAxes = axes;
      load(xs, ys);
      testing::VirtualTerminal keys;
      Console plotConsole{keys};
      // Queued before the draw, as the test cannot type once drawPlot is running.
      keys.enter();
      drawPlot(plotConsole, state, kind);
      (axes ? with : without) = plotConsole.screen();
    }
  }

  // Every cell drawn without the option is there with it, and the option
  // adds only where the screen was blank.
  void expectOnlyAdded() const {
    for (int r = 1; r <= Screen::Rows; ++r) {
      for (int c = 1; c <= Screen::Columns; ++c) {
        const Cell& before = without.cell(r, c);
        if (before.code != ' ') {
          EXPECT_EQ(with.cell(r, c).code, before.code) << "row " << r << ", column " << c;
        }
      }
    }
  }

  // The row's codes, trailing blanks dropped.
  static std::string rowOf(const Screen& screen, int r) {
    std::string text = screen.rowText(r);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  Screen without;
  Screen with;
};

TEST_F(AxesTest, HistogramCountsStandAboveTheirBarsAndSumToTheRows) {
  // One huge bin, tiny ones, a bin of 1 and empty bins.
  std::vector<float> values(500, 5.5f);
  for (const auto& [value, times] : {std::pair{0.5f, 6}, {1.5f, 2}, {2.5f, 4}, {3.5f, 2}}) {
    values.insert(values.end(), static_cast<std::size_t>(times), value);
  }
  // 0 and 10 set the range, which makes each bin 1 wide. The 0 joins the six values of 0.5, hence
  // 7 in the first bin, and the 10 stands alone in the last.
  values.push_back(0.0f);
  values.push_back(10.0f);
  drawBoth(values, {}, PlotKind::Histogram);
  expectOnlyAdded();
  const std::array<int, BinCount> expected{7, 2, 4, 2, 0, 500, 0, 0, 0, 1};
  std::int64_t sum = 0;
  for (int k = 1; k <= BinCount; ++k) {
    // state.bins[k] is the top row of the bar, so the count is looked for one row higher. Bars are
    // 5 columns apart: offset 5k - 2 with 4 cells is columns 4 to 7 for k = 1 and 49 to 52 for k =
    // 10.
    const std::string above =
        with.rowText(static_cast<int>(state.bins[k]) - 1).substr(static_cast<std::size_t>(5 * k - 2), 4);
    // Trims the blanks on both sides. An empty bin has to show 0, since substr throws when the
    // field is blank throughout.
    const std::string count =
        above.substr(above.find_first_not_of(' '), above.find_last_not_of(' ') - above.find_first_not_of(' ') + 1);
    EXPECT_EQ(count, std::to_string(expected[static_cast<std::size_t>(k - 1)])) << "bin " << k;
    EXPECT_EQ(state.binCounts[k], expected[static_cast<std::size_t>(k - 1)]) << "bin " << k;
    sum += state.binCounts[k];
  }
  EXPECT_EQ(sum, static_cast<int>(values.size()));
  EXPECT_EQ(rowOf(with, 1), "data.txt - histogram of x - 10 bins");
  // Edges 0, 2, ... 10 under the frame, each under its column.
  const std::string scale = rowOf(with, 24);
  for (const auto& [column, text] : {std::pair{3, "0"}, {13, "2"}, {23, "4"}, {33, "6"}, {43, "8"}, {53, "10"}}) {
    // The search starts two columns left of the edge's column, and the checks after it ask that
    // the text covers that column: 10 under column 53 may begin at 52 or 53.
    const std::size_t at = scale.find(text, static_cast<std::size_t>(column - 3));
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_LE(at + 1, static_cast<std::size_t>(column)) << text;
    EXPECT_GE(at + std::string(text).size(), static_cast<std::size_t>(column)) << text;
  }
}

TEST_F(AxesTest, BinsInTheFilesUnitsTakeTheTransformBack) {
  struct Case {
    const char* name;
    AxisTransform transform;
    std::vector<float> raw;
    // Edge k in the file's units.
    double (*edge)(double lowPlotted, double highPlotted, int k);
  };
  // Each edge function undoes the transform on evenly spaced plotted edges. For log, 1 to 1000 is
  // plotted as 0 to 3, so edge 5 is 10^1.5, about 31.6.
  const std::vector<Case> cases = {
      {"log",
       {AxisTransform::Kind::Log, 0},
       {1, 10, 1000},
       [](double lo, double hi, int k) { return std::pow(10.0, lo + (hi - lo) * k / 10); }},
      {"ln",
       {AxisTransform::Kind::Ln, 0},
       {1, 7, 400},
       [](double lo, double hi, int k) { return std::exp(lo + (hi - lo) * k / 10); }},
      {"x^2",
       {AxisTransform::Kind::Power, 2},
       {1, 3, 50},
       [](double lo, double hi, int k) { return std::sqrt(lo + (hi - lo) * k / 10); }},
      {"x^-1",
       {AxisTransform::Kind::Power, -1},
       {1, 2, 8},
       [](double lo, double hi, int k) { return 1 / (lo + (hi - lo) * k / 10); }},
  };
  for (const Case& c : cases) {
    RunState run;
    run.data.rowCount = static_cast<int>(c.raw.size());
    for (std::size_t i = 0; i < c.raw.size(); ++i) run.data.xColumn[static_cast<int>(i) + 1] = c.raw[i];
    // Has to be taken before the loop below overwrites the column with plotted values.
    run.rawX = scanRange(run.data.xColumn, run.data.rowCount);
    run.transforms[0] = c.transform;
    // The plotted values, as the transform leaves them.
    for (int i = 1; i <= run.data.rowCount; ++i) {
      const double v = run.data.xColumn[i];
      const double t = c.transform.kind == AxisTransform::Kind::Log  ? std::log10(v)
                       : c.transform.kind == AxisTransform::Kind::Ln ? std::log(v)
                                                                     : std::pow(v, c.transform.exponent);
      run.data.xColumn[i] = static_cast<float>(t);
    }
    testing::VirtualTerminal keys;
    Console plotConsole{keys};
    keys.enter();
    drawHistogram(plotConsole, run);
    const auto bins = histogramBins(run);
    // A negative power turns the order round: 1, 2, 8 are plotted as 1, 0.5, 0.125, so the lowest
    // bin begins at the raw 8. The outer edges must equal the raw range exactly, while the inner
    // ones, worked out backwards, get a relative tolerance of 1e-6.
    const bool reversed = c.transform.exponent < 0;
    EXPECT_EQ(*bins[0].lower, reversed ? run.rawX.max : run.rawX.min) << c.name;
    EXPECT_EQ(*bins[9].upper, reversed ? run.rawX.min : run.rawX.max) << c.name;
    for (int k = 1; k < BinCount; ++k) {
      const double expected = c.edge(run.plotX.min, run.plotX.max, k);
      EXPECT_NEAR(*bins[static_cast<std::size_t>(k - 1)].upper, expected, std::fabs(expected) * 1e-6)
          << c.name << " edge " << k;
      // Neighbouring bins share one edge exactly, so rounding opens no gap or overlap between
      // them.
      EXPECT_EQ(*bins[static_cast<std::size_t>(k - 1)].upper, *bins[static_cast<std::size_t>(k)].lower) << c.name;
    }
    std::int64_t sum = 0;
    for (const HistogramBin& bin : bins) sum += bin.count;
    EXPECT_EQ(sum, run.data.rowCount) << c.name;
  }
}

TEST_F(AxesTest, ScatterPlotTicksOnBothAxesAndATitle) {
  // x runs over 50 steps from column 3 to 53, so column 16 is 5 x 13/50 = 1.3. y runs over 19
  // steps from row 22 up to row 3, so row 17 is -10 + 50 x 5/19 = 3.158.
  drawBoth({0, 1, 2, 3, 4, 5}, {-10, 0, 10, 20, 30, 40}, PlotKind::Scatter);
  expectOnlyAdded();
  EXPECT_EQ(rowOf(with, 1), "data.txt - scatter plot of y against x");
  // x: the column's value, at columns 3, 16, 28, 41 and 53.
  EXPECT_EQ(rowOf(with, 24), "  0           1.3         2.5          3.8          5");
  // y: at rows 22, 17, 13, 8 and 3, a tick between the frames.
  for (const auto& [row, text] : {std::pair{22, "-10"}, {17, "3.158"}, {13, "13.68"}, {8, "26.84"}, {3, "40"}}) {
    EXPECT_EQ(with.cell(row, 55).code, 196) << row;
    EXPECT_EQ(rowOf(with, row).substr(57, std::string(text).size()), text) << row;
  }
}

TEST_F(AxesTest, ScatterTicksTakeBothTransformsBack) {
  RunState run;
  run.fileName = "pairs.txt";
  run.showAxes = true;
  // The last y is e^2 in single precision, so the plotted y run from 0 to 2 and the plotted x from
  // 0 to 3.
  const std::vector<std::pair<float, float>> raw{{1, 1}, {10, 2}, {1000, 7.389056f}};
  run.data.rowCount = static_cast<int>(raw.size());
  for (int i = 1; i <= run.data.rowCount; ++i) {
    run.data.xColumn[i] = raw[static_cast<std::size_t>(i - 1)].first;
    run.data.yColumn[i] = raw[static_cast<std::size_t>(i - 1)].second;
  }
  run.rawX = scanRange(run.data.xColumn, run.data.rowCount);
  run.rawY = scanRange(run.data.yColumn, run.data.rowCount);
  for (int i = 1; i <= run.data.rowCount; ++i) {
    run.data.xColumn[i] = static_cast<float>(std::log10(run.data.xColumn[i]));
    run.data.yColumn[i] = static_cast<float>(std::log(run.data.yColumn[i]));
  }
  // x comes first and y second. These are what the tick values are turned back by, whereas the two
  // step texts below supply the names in the title.
  run.transforms = {AxisTransform{AxisTransform::Kind::Log, 0}, AxisTransform{AxisTransform::Kind::Ln, 0}};
  run.step.xTransform = "log(x)";
  run.step.yTransform = "ln(y)";
  testing::VirtualTerminal keys;
  Console plotConsole{keys};
  keys.enter();
  drawScatterPlot(plotConsole, run);
  const Screen& screen = plotConsole.screen();
  EXPECT_EQ(rowOf(screen, 1), "pairs.txt - scatter plot of ln(y) against log(x)");
  // 10^(3 x 13/50), 10^1.5, 10^(3 x 38/50): the column's value before the log.
  EXPECT_EQ(rowOf(screen, 24), "  1          6.026       31.62        190.5        1000");
  // e^(2 x 5/19) at row 17, e^1 near the middle, e^2 at the top.
  EXPECT_EQ(rowOf(screen, 17).substr(57, 5), "1.693");
  EXPECT_EQ(rowOf(screen, 3).substr(57, 5), "7.389");
  EXPECT_EQ(rowOf(screen, 22).substr(57, 1), "1");
}

TEST_F(AxesTest, WithoutTheOptionNothingIsAdded) {
  drawBoth({0, 1, 2, 3, 4, 5}, {}, PlotKind::Histogram);
  for (int r = 1; r <= Screen::Rows; ++r) {
    // Rows 2 to 23 belong to the frames and bars; the title row above and the scale row below must
    // stay blank.
    const bool framesOrBars = r >= 2 && r <= 23;
    if (!framesOrBars) {
      EXPECT_EQ(rowOf(without, r), "") << r;
    }
  }
}

TEST_F(AxesTest, ALongNameIsCutAtItsStart) {
  RunState run;
  // At 109 characters the name is too long for the title row. The cut takes from the front, so the
  // file's own name and the rest of the title survive down to the last letter of "bins".
  run.fileName = std::string(100, 'd') + "/data.txt";
  run.showAxes = true;
  run.data.rowCount = 2;
  run.data.xColumn[1] = 1;
  run.data.xColumn[2] = 2;
  run.rawX = scanRange(run.data.xColumn, 2);
  testing::VirtualTerminal keys;
  Console plotConsole{keys};
  keys.enter();
  drawHistogram(plotConsole, run);
  const std::string title = rowOf(plotConsole.screen(), 1);
  EXPECT_EQ(title.substr(0, 3), "...");
  EXPECT_NE(title.find("/data.txt - histogram of x - 10 bins"), std::string::npos);
  EXPECT_EQ(title.back(), 's');
}

}  // namespace
}  // namespace hiscat

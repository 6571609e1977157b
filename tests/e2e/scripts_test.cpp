// The menus answered on the command line (-p, -x, -y) through the real
// program: on a terminal, where the answered menus are skipped; without
// one, where the plot is written as one screen; usage errors and "--".

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "detached_run.hpp"
#include "e2e_fixture.hpp"
#include "program_screens.hpp"
#include "support/golden_screens.hpp"

namespace hiscat::e2e {
namespace {

// Every value above 0: both menus offered.
const std::string Counts = lines({"1", "10", "100", "1000", "3", "30", "300", "7"});
const std::string Pairs = lines({"1, 40", "4, 9", "9, 25", "16, 1", "25, 100", "36, 2"});
// x holds a 0 (no x menu); y is all positive.
const std::string ZeroX = lines({"0, 40", "4, 9", "9, 25", "16, 1"});
// x positive, y holds a negative value (no y menu).
const std::string NegativeY = lines({"1, 40", "4, -3", "9, 25", "16, 1"});

void writeData(const TempDir& dir) {
  dir.write("counts.txt", Counts);
  dir.write("pairs.txt", Pairs);
  dir.write("zerox.txt", ZeroX);
  dir.write("negy.txt", NegativeY);
}

bool atPanel(PtySession& session) { return session.row(21).find("continue ...") != std::string::npos; }

// The screen at the result panel, reached by these arguments and keys.
std::vector<std::string> panelOf(const TempDir& dir, const std::vector<std::string>& args, const std::string& keys) {
  PtySession session(hiscat(dir, args));
  session.send(keys);
  // The panel's frame may reach the terminal in several reads: the screen
  // is read once the output has been quiet a while, as the program then
  // waits for a key.
  std::size_t written = 0;
  auto quietSince = std::chrono::steady_clock::now();
  const auto settledAtPanel = [&] {
    const auto now = std::chrono::steady_clock::now();
    if (session.output().size() != written) {
      written = session.output().size();
      quietSince = now;
      return false;
    }
    return atPanel(session) && now - quietSince >= std::chrono::milliseconds(100);
  };
  EXPECT_TRUE(session.waitFor(settledAtPanel)) << "no panel; the screen:\n"
                                               << ::testing::PrintToString(session.screenRows());
  std::vector<std::string> rows = session.screenRows();
  session.send("x");
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
  return rows;
}

struct MenuCase {
  const char* name;
  std::vector<std::string> args;  // the options, then the file
  std::string keys;               // the keys still typed with the options
  std::string allKeys;            // the keys that give the same plot alone
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class AnsweredMenu : public ::testing::TestWithParam<MenuCase> {};

// Each option at each menu, with data that offer the menus and data that
// do not: the panel is the one the keys alone reach, cell for cell.
TEST_P(AnsweredMenu, ReachesThePanelTheKeysReach) {
  TempDir dir;
  writeData(dir);
  const MenuCase& c = GetParam();
  const std::vector<std::string> byKeys = panelOf(dir, {c.args.back()}, c.allKeys);
  const std::vector<std::string> byOptions = panelOf(dir, c.args, c.keys);
  EXPECT_EQ(byOptions, byKeys);
}

INSTANTIATE_TEST_SUITE_P(Options, AnsweredMenu,
                         ::testing::Values(
                             // -p: the x menu follows, or the plot when it is not offered.
                             MenuCase{"PlotHistogram", {"-p", "h", "counts.txt"}, "2\r", "\r2\r"},
                             MenuCase{"PlotScatter", {"--plot=scatter", "pairs.txt"}, "3\r\r", "2\r3\r\r"},
                             MenuCase{"PlotScatterNoXMenu", {"-ps", "zerox.txt"}, "2\r", "2\r2\r"},
                             // -x: the plot menu is shown, the x menu is not.
                             MenuCase{"XLog", {"-x", "log", "counts.txt"}, "\r", "\r2\r"},
                             MenuCase{"XPower", {"-x", "^-1", "counts.txt"}, "\r", "\r4\r-1\r"},
                             MenuCase{"XNoneWithoutItsMenu", {"-x", "none", "zerox.txt"}, "2\r\r", "2\r\r"},
                             MenuCase{"XLnOfAScatterPlot", {"-x", "ln", "pairs.txt"}, "2\r\r", "2\r3\r\r"},
                             // -y: after the x menu, the plot.
                             MenuCase{"YPower", {"-y", "^0.5", "pairs.txt"}, "2\r2\r", "2\r2\r4\r.5\r"},
                             MenuCase{"YLnWithoutAnXMenu", {"-y", "ln", "zerox.txt"}, "2\r", "2\r3\r"},
                             MenuCase{"YNoneWithoutItsMenu", {"-y", "none", "negy.txt"}, "2\r3\r", "2\r3\r"},
                             // All three: no menu at all.
                             MenuCase{"EveryMenu", {"-p", "s", "-x", "log", "-y", "ln", "pairs.txt"}, "", "2\r2\r3\r"}),
                         [](const auto& p) { return std::string(p.param.name); });

struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
  std::string keys;
  std::string line;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedAnswer : public ::testing::TestWithParam<RefusedCase> {};

// A transform for a menu the data do not offer ends through the failure
// trap: status 2, its line, the trap's message on the screen.
TEST_P(RefusedAnswer, EndsWithStatus2AndSaysWhy) {
  TempDir dir;
  writeData(dir);
  const RefusedCase& c = GetParam();
  PtySession session(hiscat(dir, c.args));
  session.send(c.keys);
  expectCleanEnd(session, 2);
  EXPECT_EQ(session.errorOutput(), c.line + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedAnswer,
    ::testing::Values(RefusedCase{"LogOfAZero",
                                  {"-x", "log", "zerox.txt"},
                                  "2\r",
                                  "hiscat: zerox.txt: --x=log needs every x value above 0; the smallest is 0"},
                      // Before the x menu is shown.
                      RefusedCase{"PowerOfANegativeY",
                                  {"-p", "s", "-y", "^2", "negy.txt"},
                                  "",
                                  "hiscat: negy.txt: --y=^2 needs every y value above 0; the smallest is -3"},
                      RefusedCase{"YOfAHistogramChosenAtTheMenu",
                                  {"-y", "ln", "counts.txt"},
                                  "\r",
                                  "hiscat: --y=ln: a histogram has no y axis"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(RefusedAnswer, LeavesThePlotMenuWithTheTrapsMessage) {
  TempDir dir;
  writeData(dir);
  PtySession session(hiscat(dir, {"-x", "log", "zerox.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send("\r");
  EXPECT_TRUE(showsScreen(session, withNotFound(plotMenu(), 18, "ZEROX.TXT"), "of the trap's message"));
  expectCleanEnd(session, 2);
  // With the plot menu answered as well, nothing but the message was drawn.
  PtySession answered(hiscat(dir, {"-p", "h", "-x", "log", "zerox.txt"}));
  EXPECT_TRUE(showsScreen(answered, withNotFound(ScreenPicture(), 2, "ZEROX.TXT"), "of the trap's message"));
  expectCleanEnd(answered, 2);
}

// ---------------------------------------------------------------------------
// Usage errors and "--"

TEST(UsageError, IsStatus1WithOneLineAndTheTerminalUntouched) {
  TempDir dir;
  writeData(dir);
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"-v"}, "hiscat: unknown option -v (see man hiscat)"},
      {{"counts.txt", "--foo"}, "hiscat: unknown option --foo (see man hiscat)"},
      {{"-x", "^two", "counts.txt"},
       "hiscat: --x=^two: the transform is none, log, ln or ^A with a number A (see man hiscat)"},
      {{"-x", "^1E+39", "counts.txt"},
       "hiscat: --x=^1E+39: the transform is none, log, ln or ^A with a number A (see man hiscat)"},
      {{"-p", "h", "-y", "log", "counts.txt"}, "hiscat: --y=log: a histogram has no y axis (see man hiscat)"},
      {{"-p", "h", "--plot=s", "counts.txt"}, "hiscat: option --plot given twice (see man hiscat)"},
      {{"counts.txt", "-x"}, "hiscat: option -x needs a value (see man hiscat)"},
  };
  for (const auto& [args, line] : cases) {
    SCOPED_TRACE(line);
    PtySession session(hiscat(dir, args));
    expectCleanEnd(session, 1);
    EXPECT_EQ(session.errorOutput(), line + "\n");
    EXPECT_EQ(session.output(), "");
    const termios before = session.modesBefore();
    const termios now = session.modesNow();
    EXPECT_EQ(now.c_lflag, before.c_lflag);
    EXPECT_EQ(now.c_iflag, before.c_iflag);
  }
}

TEST(DoubleDash, MakesTheWordsAfterItTheFileName) {
  TempDir dir;
  dir.write("-v", numberLines(oneTo(11)));
  PtySession session(hiscat(dir, {"--", "-v"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send("\r\r");
  const ScreenPicture histogram = ScreenPicture::fromRows(hiscat::testing::HistogramOfOneToEleven).anyCursor();
  ASSERT_TRUE(showsScreen(session, histogram, "of the histogram"));
  session.send("x");
  expectCleanEnd(session, 0);
  // Options still stand before it.
  PtySession optioned(hiscat(dir, {"-p", "h", "-x", "none", "--", "-v"}));
  EXPECT_TRUE(showsScreen(optioned, histogram, "of the histogram"));
  optioned.send("x");
  expectCleanEnd(optioned, 0);
}

// ---------------------------------------------------------------------------
// Without a terminal

// Each screen written is 25 lines and then a line holding a form feed,
// the only place a form feed stands.
std::string lastScreen(const std::string& output) {
  const std::size_t end = output.rfind("\f\n");
  if (end == std::string::npos) return {};
  const std::size_t before = end == 0 ? std::string::npos : output.rfind("\f\n", end - 1);
  const std::size_t start = before == std::string::npos ? 0 : before + 2;
  return output.substr(start, end + 2 - start);
}

std::size_t screenCount(const std::string& output) {
  return static_cast<std::size_t>(std::count(output.begin(), output.end(), '\f'));
}

struct ScriptCase {
  const char* name;
  std::string command;  // writes the plot with options
  std::string byKeys;   // writes the same plot reached by piped keys, among the menus
  std::string notes;    // standard error of the scripted run
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class ScriptedPlot : public ::testing::TestWithParam<ScriptCase> {};

// The plot and its panel as the one screen written, the same screen as the
// last one of the run reached by keys; no closing screen.
TEST_P(ScriptedPlot, WritesOneScreenWithoutATerminal) {
  TempDir dir;
  writeData(dir);
  dir.write("text.txt", lines({"5", "abc", "7", "12"}));
  const ScriptCase& c = GetParam();
  const DetachedRun scripted = runDetached(dir, c.command);
  ASSERT_TRUE(scripted.status) << "still running";
  EXPECT_TRUE(scripted.status->exited && scripted.status->code == 0) << describe(*scripted.status);
  EXPECT_EQ(screenCount(scripted.output), 1u) << scripted.output;
  EXPECT_EQ(scripted.errors, c.notes);
  const DetachedRun keyed = runDetached(dir, c.byKeys);
  ASSERT_TRUE(keyed.status) << "still running";
  EXPECT_GT(screenCount(keyed.output), 1u);
  EXPECT_EQ(scripted.output, lastScreen(keyed.output));
  EXPECT_NE(scripted.output.find("press ENTER to"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ScriptedPlot,
    ::testing::Values(ScriptCase{"HistogramOfLogToAFile", "\"$HISCAT\" -p h -x log counts.txt > plot.txt; cat plot.txt",
                                 "printf '\\r2\\r' | \"$HISCAT\" counts.txt", ""},
                      // The x menu offered without its option takes Enter.
                      ScriptCase{"HistogramFromAPipe", "seq 100 | \"$HISCAT\" -p h - > plot.txt; cat plot.txt",
                                 "seq 100 > seq.txt; printf '\\r\\r' | \"$HISCAT\" seq.txt", ""},
                      ScriptCase{"ScatterIntoAPipe", "\"$HISCAT\" -p s -x ln -y ^0.5 pairs.txt | cat",
                                 "printf '2\\r3\\r4\\r.5\\r' | \"$HISCAT\" pairs.txt", ""},
                      ScriptCase{"WithItsDataNotes", "\"$HISCAT\" -p h text.txt", "printf '\\r' | \"$HISCAT\" text.txt",
                                 "hiscat: text.txt: line 2: \"abc\" holds no number and was read as 0\n"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ScriptedPlotRefused, WritesTheTrapsScreenAndItsLine) {
  TempDir dir;
  writeData(dir);
  const DetachedRun run = runDetached(dir, "\"$HISCAT\" -p h -x log zerox.txt");
  ASSERT_TRUE(run.status);
  EXPECT_TRUE(run.status->exited && run.status->code == 2) << describe(*run.status);
  EXPECT_EQ(run.output, "\nfile ZEROX.TXT not found" + std::string(24, '\n') + "\f\n");
  EXPECT_EQ(run.errors, "hiscat: zerox.txt: --x=log needs every x value above 0; the smallest is 0\n");
}

// Without -p every menu waits as before: the first wait meets the end of
// the keyboard input; so does the file prompt with -p but no file.
TEST(ScriptedPlotNotDescribed, EveryWaitStays) {
  TempDir dir;
  writeData(dir);
  const DetachedRun menus = runDetached(dir, "\"$HISCAT\" -x log counts.txt");
  ASSERT_TRUE(menus.status);
  EXPECT_TRUE(menus.status->exited && menus.status->code == 0);
  EXPECT_EQ(screenCount(menus.output), 1u);
  EXPECT_NE(menus.output.find("histogram [enter]"), std::string::npos);
  const DetachedRun prompt = runDetached(dir, "\"$HISCAT\" -p h");
  ASSERT_TRUE(prompt.status);
  EXPECT_TRUE(prompt.status->exited && prompt.status->code == 0);
  EXPECT_NE(prompt.output.find("file to plot (h: help)"), std::string::npos);
  // On a terminal an unanswered menu is shown.
  PtySession session(hiscat(dir, {"-p", "h", "counts.txt"}));
  EXPECT_TRUE(showsScreen(session, transformMenu('x'), "of the x transform menu"));
  session.send("\r\rx");
  expectCleanEnd(session, 0);
}

}  // namespace
}  // namespace hiscat::e2e

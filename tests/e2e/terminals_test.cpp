// Other terminals: a locale that is not UTF-8, terminal types the program
// knows nothing of, a big terminal and one resized to a single cell. (The
// refusal of 79 x 25 and 80 x 23 has its cases in small_terminal_test.cpp.)

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e_fixture.hpp"
#include "places.hpp"
#include "program_screens.hpp"

namespace hiscat::e2e {
namespace {

bool onlyAscii(const std::string& bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Reads output for a while without waiting for anything in particular.
void settle(PtySession& session, int milliseconds) {
  session.waitFor([] { return false; }, std::chrono::milliseconds(milliseconds));
}

// ---------------------------------------------------------------------------
// Outside UTF-8 the frames, the help screen's rule and the bars come through
// the DEC special graphics set, which libvterm shows as line drawing; nothing
// but ASCII is sent.

class NotUtf8 : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(NotUtf8, HelpScreenInLineDrawing) {
  TempDir dir;
  SessionOptions options = hiscat(dir, {"-h"});
  options.environment = GetParam();
  PtySession session(options);
  EXPECT_TRUE(showsScreen(session, inDecGraphics(helpScreen()), "of help"));
  expectCleanEnd(session, 0);
  EXPECT_NE(session.output().find("\x1b(0"), std::string::npos) << "the DEC set is chosen";
  EXPECT_TRUE(session.output().ends_with("\x1b(B\x1b[0m\x1b[?7h\x1b[1 q\x1b[?25h")) << "and ASCII is back at the end";
  EXPECT_TRUE(onlyAscii(session.output()));
}

TEST_P(NotUtf8, HistogramRunInLineDrawing) {
  TempDir dir;
  writePlacesData(dir);
  SessionOptions options = hiscat(dir, {"data.txt"});
  options.environment = GetParam();
  PtySession session(options);
  ASSERT_TRUE(showsScreen(session, inDecGraphics(plotMenu()), "of the plot menu"));
  session.send(Enter);
  ASSERT_TRUE(showsScreen(session, inDecGraphics(placesPanel()), "of the histogram"));
  session.send(Enter);
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
  EXPECT_TRUE(onlyAscii(session.output()));
}

INSTANTIATE_TEST_SUITE_P(Locales, NotUtf8,
                         ::testing::Values(std::vector<std::string>{"LANG=C", "LC_ALL=C"},
                                           std::vector<std::string>{"LANG=POSIX", "LC_ALL", "LC_CTYPE"}),
                         [](const auto& p) { return p.index == 0 ? std::string("C") : std::string("Posix"); });

// ---------------------------------------------------------------------------
// The program sends the same sequences whatever TERM says.

struct TermCase {
  const char* name;
  std::string entry;  // for the environment
};

void PrintTo(const TermCase& c, std::ostream* os) { *os << c.name; }

class TermVariable : public ::testing::TestWithParam<TermCase> {};

TEST_P(TermVariable, DoesNotChangeARun) {
  TempDir dir;
  writePlacesData(dir);
  SessionOptions options = hiscat(dir, {});
  options.environment = {GetParam().entry};
  PtySession session(options);
  ASSERT_TRUE(showsScreen(session, filePrompt(), "of the file prompt"));
  session.send("data.txt\r");
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send(Enter);
  ASSERT_TRUE(showsScreen(session, placesPanel(), "of the histogram"));
  session.send(Enter);
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
}

INSTANTIATE_TEST_SUITE_P(Types, TermVariable,
                         ::testing::Values(TermCase{"Dumb", "TERM=dumb"}, TermCase{"Unknown", "TERM=no-such-terminal"},
                                           TermCase{"Unset", "TERM"}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// A terminal of 132 x 50 showing '+' everywhere: the program's screen is its
// top-left 24 rows of 80 columns (row 25 is never written); the first clear
// blanks every other cell, and nothing is drawn there through a whole run.

constexpr int BigRows = 50;
constexpr int BigColumns = 132;

ScreenPicture onBigTerminal(const ScreenPicture& program) {
  ScreenPicture picture(BigRows, BigColumns);
  for (int row = 1; row <= BigRows; ++row) {
    for (int column = 1; column <= BigColumns; ++column) {
      // The first clear blanked the whole window; row 25 is never written.
      const bool own = row <= 24 && column <= 80;
      picture.put(row, column, own ? program.at(row, column) : U' ');
    }
  }
  if (program.cursor()) picture.cursorAt(program.cursor()->row, program.cursor()->column);
  return picture;
}

// Every cursor position the program sends ("ESC [ row ; column H") lies
// within its 25 x 80 cells.
std::string positionsOutside(const std::string& output) {
  std::string problems;
  for (std::size_t at = output.find("\x1b["); at != std::string::npos; at = output.find("\x1b[", at + 2)) {
    std::size_t end = at + 2;
    while (end < output.size() && ((output[end] >= '0' && output[end] <= '9') || output[end] == ';')) ++end;
    if (end >= output.size() || output[end] != 'H') continue;
    const std::string parameters = output.substr(at + 2, end - at - 2);
    const std::size_t semicolon = parameters.find(';');
    const int row = semicolon == 0 || parameters.empty() ? 1 : std::stoi(parameters.substr(0, semicolon));
    const int column = semicolon == std::string::npos || semicolon + 1 == parameters.size()
                           ? 1
                           : std::stoi(parameters.substr(semicolon + 1));
    if (row > 25 || column > 80) problems += "ESC[" + parameters + "H; ";
  }
  return problems;
}

TEST(BigTerminal, OnlyTheTopLeftCornerIsUsed) {
  TempDir dir;
  writePlacesData(dir);
  SessionOptions options = hiscat(dir, {}, BigRows, BigColumns);
  for (int row = 1; row <= BigRows; ++row) {
    options.initialScreen += "\x1b[" + std::to_string(row) + ";1H" + std::string(BigColumns, '+');
  }
  options.initialScreen += "\x1b[1;1H";
  PtySession session(options);
  ASSERT_TRUE(showsScreen(session, onBigTerminal(filePrompt()), "of the file prompt"));
  session.send("data.txt\r");
  ASSERT_TRUE(showsScreen(session, onBigTerminal(plotMenu()), "of the plot menu"));
  session.send(Enter);
  ASSERT_TRUE(showsScreen(session, onBigTerminal(placesPanel()), "of the histogram"));
  session.send(Enter);
  EXPECT_TRUE(showsScreen(session, onBigTerminal(closingScreen()), "of the closing screen"));
  expectCleanEnd(session, 0);
  EXPECT_EQ(positionsOutside(session.output()), "");
}

// ---------------------------------------------------------------------------
// Shrunk to one cell and back: no crash, and the whole screen comes back.

class ResizeToOneCell : public ::testing::TestWithParam<Place> {};

TEST_P(ResizeToOneCell, AndBackRepaintsTheWholeScreen) {
  const Place& place = GetParam();
  TempDir dir;
  writePlacesData(dir);
  PtySession session(hiscat(dir, place.args));
  ASSERT_TRUE(reach(session, place));
  for (int round = 1; round <= 2; ++round) {
    session.resize(1, 1);
    // Where an answer is typed, a key that rings the bell while the
    // terminal is a single cell.
    if (place.name != std::string("ResultPanel")) session.send("\x1b[A");
    settle(session, 50);
    session.forgetScreen();
    session.resize(25, 80);
    EXPECT_TRUE(showsScreen(session, pictureOf(place), "after the resize to 1 x 1 and back"));
  }
  if (place.name == std::string("ResultPanel")) {
    session.send(Enter);
    EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
    expectCleanEnd(session, 0);
  } else {
    endWithBreak(session);
  }
}

INSTANTIATE_TEST_SUITE_P(Places, ResizeToOneCell, ::testing::Values(FilePromptPlace, PlotMenuPlace, ResultPanelPlace),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace hiscat::e2e

// The terminal's own colours: the screen is drawn in the terminal's default
// colours, so no run ever sends an OSC string or an SGR colour parameter.
// Only the cursor's shape is the program's while it runs: the terminal is
// asked for it (DECRQSS) on every path that has a terminal to ask, and the
// answer is set back at the end; where nothing answers, the shape is reset.
// libvterm tells a blinking block (DECSCUSR 1).

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "e2e_fixture.hpp"
#include "places.hpp"
#include "program_screens.hpp"

namespace hiscat::e2e {
namespace {

constexpr char Questions[] = "\x1bP$q q\x1b\\\x1b[c";
constexpr char AnsweredShapeBack[] = "\x1b[1 q\x1b[?25h";
constexpr char ShapeReset[] = "\x1b[0 q\x1b[?25h";

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Every OSC string and every SGR parameter that sets a colour (30 to 38,
// 40 to 48, 90 to 97, 100 to 107), by byte offset.
std::string colourProblems(const std::string& output) {
  std::string problems;
  for (std::size_t i = 0; i + 1 < output.size(); ++i) {
    if (output[i] != '\x1b') continue;
    if (output[i + 1] == ']') problems += "an OSC string at byte " + std::to_string(i) + "; ";
    if (output[i + 1] != '[') continue;
    std::size_t end = i + 2;
    while (end < output.size() && ((output[end] >= '0' && output[end] <= '9') || output[end] == ';')) ++end;
    if (end >= output.size() || output[end] != 'm') continue;
    const std::string parameters = output.substr(i + 2, end - i - 2);
    std::size_t from = 0;
    while (from <= parameters.size()) {
      std::size_t to = parameters.find(';', from);
      if (to == std::string::npos) to = parameters.size();
      const int p = to > from ? std::stoi(parameters.substr(from, to - from)) : 0;
      if ((p >= 30 && p <= 38) || (p >= 40 && p <= 48) || (p >= 90 && p <= 97) || (p >= 100 && p <= 107)) {
        problems += "SGR " + parameters + " at byte " + std::to_string(i) + "; ";
        break;
      }
      from = to + 1;
    }
  }
  return problems;
}

// The terminal's answers never show: not echoed, not left on the screen.
bool answersShown(const PtySession& session) {
  for (const std::string& row : session.screenRows()) {
    if (row.find("$r") != std::string::npos || row.find("[?") != std::string::npos) return true;
  }
  return false;
}

struct ColourRun {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> environment;
  bool keysFromPipe;
  std::string keys;  // sent, then the input closed when it is a pipe
};

void PrintTo(const ColourRun& c, std::ostream* os) { *os << c.name; }

class NoColour : public ::testing::TestWithParam<ColourRun> {};

// The plot drawn to its end, the help screen, the failure trap, another
// locale, NO_COLOR (the break: below): no OSC string and no colour, and the terminal as it was.
TEST_P(NoColour, InAnyRun) {
  const ColourRun& c = GetParam();
  TempDir dir;
  writePlacesData(dir);
  SessionOptions options = hiscat(dir, c.args);
  options.environment = c.environment;
  options.inputFromPipe = c.keysFromPipe;
  PtySession session(options);
  session.send(c.keys);
  if (c.keysFromPipe) session.closeInput();
  ASSERT_TRUE(session.waitForExit().has_value());
  EXPECT_TRUE(terminalRestored(session));
  EXPECT_EQ(colourProblems(session.output()), "");
  EXPECT_FALSE(answersShown(session));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, NoColour,
    ::testing::Values(ColourRun{"Histogram", {"positive.txt"}, {}, false, "\r2\rx"},
                      ColourRun{"PipedKeys", {"positive.txt"}, {}, true, "\r2\r\r"},
                      ColourRun{"Help", {"-h"}, {}, false, ""}, ColourRun{"NotFound", {"missing.txt"}, {}, false, "\r"},
                      ColourRun{"NoColor", {"positive.txt"}, {"NO_COLOR=1"}, false, "\r2\rx"},
                      ColourRun{"DecGraphics", {"positive.txt"}, {"LANG=C", "LC_ALL=C"}, false, "\r2\rx"}),
    [](const auto& p) { return std::string(p.param.name); });

// The checker itself finds what it is for.
TEST(NoColour, TheCheckFindsColoursAndOscStrings) {
  EXPECT_EQ(colourProblems("\x1b[0m\x1b[0;5mab\x1b[39;49m\x1b[?25h\x1b[1 q"), "");
  EXPECT_NE(colourProblems("\x1b[0;37;40m"), "");
  EXPECT_NE(colourProblems("\x1b[97m"), "");
  EXPECT_NE(colourProblems("\x1b[38;5;1m"), "");
  EXPECT_NE(colourProblems("\x1b]12;?\a"), "");
}

enum class KeysFrom { Terminal, Pipe, EndedPipe, TerminalForDash };

struct AskingPath {
  const char* name;
  KeysFrom keys;
};

void PrintTo(const AskingPath& c, std::ostream* os) { *os << c.name; }

class ShapeAsked : public ::testing::TestWithParam<AskingPath> {};

// Keys from the terminal, from a pipe, from an input that ends at once (as
// /dev/null), and data from `-` with the keys from /dev/tty: the questions
// go out once with the first screen, and the end sets the answered shape
// back; the answers never show.
TEST_P(ShapeAsked, AndSetBackOnEveryPath) {
  const AskingPath& c = GetParam();
  TempDir dir;
  writePlacesData(dir);
  const bool dash = c.keys == KeysFrom::TerminalForDash;
  SessionOptions options = hiscat(dir, {dash ? "-" : "positive.txt"});
  options.inputFromPipe = c.keys != KeysFrom::Terminal;
  PtySession session(options);
  switch (c.keys) {
    case KeysFrom::Terminal:
      ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
      session.send("\r2\rx");
      break;
    case KeysFrom::Pipe:
      session.send("\r2\r\r");
      session.closeInput();
      break;
    case KeysFrom::EndedPipe: session.closeInput(); break;
    case KeysFrom::TerminalForDash:
      session.send(placesPositiveData());
      session.closeInput();
      ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
      session.send("\r2\rx");  // on the terminal now
      break;
  }
  expectCleanEnd(session, 0);
  const std::string& output = session.output();
  EXPECT_TRUE(output.starts_with(std::string(Questions) + "\x1b[?7l"));
  EXPECT_EQ(count(output, Questions), 1u);
  EXPECT_TRUE(output.ends_with(AnsweredShapeBack));
  EXPECT_FALSE(answersShown(session));
  EXPECT_EQ(colourProblems(output), "");
}

INSTANTIATE_TEST_SUITE_P(Paths, ShapeAsked,
                         ::testing::Values(AskingPath{"KeysFromTheTerminal", KeysFrom::Terminal},
                                           AskingPath{"KeysFromAPipe", KeysFrom::Pipe},
                                           AskingPath{"KeysThatEndAtOnce", KeysFrom::EndedPipe},
                                           AskingPath{"DataFromDash", KeysFrom::TerminalForDash}),
                         [](const auto& p) { return std::string(p.param.name); });

// A terminal that answers nothing: the first screen is not held back for
// it, and the end (the end of the keys, the break) resets the shape to the
// terminal's default.
TEST(ShapeAsked, NothingAnsweredTheShapeIsReset) {
  for (const bool keysFromPipe : {false, true}) {
    TempDir dir;
    writePlacesData(dir);
    SessionOptions options = hiscat(dir, {"data.txt"});
    options.terminalAnswers = false;
    options.inputFromPipe = keysFromPipe;
    PtySession session(options);
    ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu")) << keysFromPipe;
    if (keysFromPipe) {
      session.closeInput();
      expectCleanEnd(session, 0);
    } else {
      endWithBreak(session);
    }
    EXPECT_EQ(colourProblems(session.output()), "");
    EXPECT_TRUE(session.output().starts_with(Questions)) << keysFromPipe;
    EXPECT_TRUE(session.output().ends_with(ShapeReset)) << keysFromPipe;
  }
}

// A signal that ends the program sets the answered shape back from its
// handler.
TEST(ShapeAsked, IsSetBackBeforeASignalEndsTheProgram) {
  TempDir dir;
  writePlacesData(dir);
  PtySession session(hiscat(dir, {"data.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  // A key typed after the answers came is read after them.
  session.send("2");
  ASSERT_TRUE(showsScreen(session, plotMenu("2"), "of the plot menu with 2 typed"));
  session.signal(SIGTERM);
  EXPECT_TRUE(endsBySignal(session, SIGTERM));
  EXPECT_TRUE(terminalRestored(session));
  EXPECT_TRUE(session.output().ends_with(std::string("\x1b(B\x1b[0m\x1b[?7h") + AnsweredShapeBack));
}

// A window shrunk under a running menu: no row wraps and nothing scrolls,
// so the top left of the screen stays where it was; grown back, the whole
// screen shows again.
TEST(SmallerWindow, KeepsTheTopLeftInView) {
  TempDir dir;
  writePlacesData(dir);
  PtySession session(hiscat(dir, {"data.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  const std::size_t before = session.output().size();
  session.resize(20, 60);
  // The repaint in, to its end: the cursor shown at the prompt again.
  ASSERT_TRUE(session.waitFor([&] {
    return session.output().size() > before && session.output().ends_with("\x1b[?25h");
  })) << "no repaint";
  EXPECT_TRUE(session.waitFor(
      [&] {
        return session.row(6).starts_with("                \u2554\u2550") &&
               session.row(7).starts_with("                \u2551") &&
               session.row(10).find("histogram [enter]") != std::string::npos;
      },
      std::chrono::milliseconds(200)))
      << ::testing::PrintToString(session.screenRows());
  session.resize(25, 80);
  EXPECT_TRUE(showsScreen(session, plotMenu(), "grown back"));
  endWithBreak(session);
}

}  // namespace
}  // namespace hiscat::e2e

namespace hiscat::e2e {
namespace {

// Ctrl+Z leaves the cursor at the start of the row below the picture, where
// the shell's "Stopped" line and prompt then go instead of over the frame.
TEST(CtrlZStop, LeavesTheCursorBelowThePicture) {
  struct Case {
    const Place& place;
    CursorPosition below;
  };
  for (const Case& c : {Case{FilePromptPlace, {21, 1}}, Case{ResultPanelPlace, {24, 1}}}) {
    TempDir dir;
    writePlacesData(dir);
    SessionOptions options = hiscat(dir, c.place.args);
    options.jobControl = true;
    PtySession session(options);
    ASSERT_TRUE(reach(session, c.place));
    session.send("\x1a");
    ASSERT_TRUE(session.waitFor([&] { return session.stops() == 1; })) << "did not stop";
    EXPECT_TRUE(session.waitFor([&] { return session.cursor() == c.below; }, std::chrono::milliseconds(500)))
        << c.place.name << ": the cursor at " << session.cursor().row << ", " << session.cursor().column;
    EXPECT_TRUE(terminalRestored(session)) << "while stopped";
    session.signal(SIGCONT);
    EXPECT_TRUE(showsScreen(session, pictureOf(c.place), "after continuing"));
    endWithBreak(session);
  }
}

}  // namespace
}  // namespace hiscat::e2e

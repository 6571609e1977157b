#include "flow/run_driver.hpp"

#include "data/loader.hpp"
#include "console/frames.hpp"
#include "flow/break_checked_files.hpp"
#include "plot/plots.hpp"
#include "transform/axis_transform.hpp"

namespace hiscat {

namespace {

constexpr int LightGrey = 7;
constexpr int Black = 0;

std::string upperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool isBlankText(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// The tail as typed: leading blanks dropped, cut at the first NUL or CR.
std::string_view tailAsTyped(std::string_view rawTail) {
  const auto start = rawTail.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  const std::string_view tail = rawTail.substr(start);
  return tail.substr(0, tail.find_first_of(std::string_view("\0\r", 2)));
}

}  // namespace

std::string commandTail(std::string_view rawTail) { return upperCased(tailAsTyped(rawTail)); }

std::string joinArguments(int argc, const char* const* argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  return joined;
}

void endProgram() { throw ProgramExit{0}; }

void runProgram(Console& console, FileOpener& files, std::string_view rawTail) {
  RunState state;
  console.setColors(LightGrey, Black);
  const std::string tail = commandTail(rawTail);
  if (tail == "-H" || tail == "/?") showHelpScreen(console);
  if (tail.empty()) {
    askFileName(console, state);
  } else {
    // Opened as typed: a Linux file system tells letter case apart. The
    // failure message still shows the name upper-cased.
    state.fileName = std::string(tailAsTyped(rawTail));
  }
  const PlotKind kind = askPlotKind(console, state);
  runPlotPath(console, state, kind, files);
  showClosingScreen(console);
}

void askFileName(Console& console, RunState& state) {
  for (;;) {
    console.clearScreen();
    drawFrame(console, MenuFrame);
    console.moveTo(10, 29);
    console.writeLine("file to plot (h: help)");
    console.moveTo(16, 29);
    state.fileName = console.readText("");
    console.clearScreen();
    if (isBlankText(state.fileName)) continue;
    if (state.fileName == "h") showHelpScreen(console);
    return;
  }
}

PlotKind askPlotKind(Console& console, RunState& state) {
  for (;;) {
    console.clearScreen();
    drawFrame(console, MenuFrame);
    console.moveTo(10, 24);
    console.writeLine("histogram [enter]               1");
    console.moveTo(11, 24);
    console.writeLine("scatter plot                    2");
    console.moveTo(16, 24);
    state.menuAnswer = console.readText("");
    if (state.menuAnswer == "1" || state.menuAnswer.empty()) return PlotKind::Histogram;
    if (state.menuAnswer == "2") return PlotKind::Scatter;
  }
}

void runPlotPath(Console& console, RunState& state, PlotKind kind, FileOpener& files) {
  // The failure trap: armed before the file is opened, never disarmed.
  try {
    BreakCheckedFiles breakableFiles(files, console);
    loadData(state, kind, breakableFiles);
    offerTransforms(console, state, kind);
    if (kind == PlotKind::Histogram) {
      drawHistogram(console, state);
    } else {
      drawScatterPlot(console, state);
    }
  } catch (const Failure&) {
    reportFailure(console, state);
  } catch (const std::bad_alloc&) {
    reportFailure(console, state);
  }
}

void reportFailure(Console& console, const RunState& state) {
  // A failure while the message itself is written is not trapped again.
  try {
    console.writeLine("");
    console.writeText("file ");
    console.writeText(upperCased(state.fileName));
    console.writeLine(" not found");
  } catch (const Failure&) {
  }
  endProgram();
}

void showClosingScreen(Console& console) {
  console.setColors(LightGrey, Black);
  console.clearScreen();
  console.moveTo(15, 1);
  console.writeLine("HISCAT collapsed to DOS");
  console.moveTo(20, 1);
  endProgram();
}

}  // namespace hiscat

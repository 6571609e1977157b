#include "flow/run_driver.hpp"

#include <array>
#include <new>
#include <utility>

#include "base/limits.hpp"
#include "console/menu.hpp"
#include "data/loader.hpp"
#include "flow/break_checked_files.hpp"
#include "flow/command_line.hpp"
#include "flow/run_report.hpp"
#include "plot/plots.hpp"
#include "transform/axis_transform.hpp"

namespace hiscat {

namespace {

constexpr int LightGrey = 7;
constexpr int Black = 0;

constexpr MenuLayout FilePrompt{10, 29, 0, 0, 0, 16, 29};
constexpr MenuLayout PlotMenu{0, 0, 10, 24, 56, 16, 24};

std::string upperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool isBlankText(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

void endProgram(int status, std::vector<std::string> errorLines) { throw ProgramExit{status, std::move(errorLines)}; }

void runProgram(Console& console, FileOpener& files, std::string_view rawTail) {
  CommandLine commandLine;
  commandLine.tail = std::string(rawTail);
  commandLine.file = FileName::fromCommandLine(tailAsTyped(rawTail), NameEncoding::CodePage);
  const std::string tail = commandTail(rawTail);
  commandLine.help = tail == "-H" || tail == "/?" || tail == "--HELP";
  runProgram(console, files, commandLine, NameEncoding::CodePage);
}

void runProgram(Console& console, FileOpener& files, const CommandLine& commandLine, NameEncoding names) {
  RunState state;
  runProgram(console, files, commandLine, names, state);
}

void runProgram(Console& console, FileOpener& files, const CommandLine& commandLine, NameEncoding names,
                RunState& state) {
  state.reading = commandLine.reading;
  state.showAxes = commandLine.axes;
  console.setColors(LightGrey, Black);
  if (commandLine.help) showHelpScreen(console);
  // Opened as typed: a Linux file system tells letter case apart. The
  // failure message still shows the name upper-cased.
  const FileName file = commandLine.file.empty() ? askFileName(console, names) : commandLine.file;
  state.fileName = file.bytes();
  state.shownName = file.codes();
  const PlotKind kind =
      commandLine.plotKind ? answeredPlotKind(state, *commandLine.plotKind) : askPlotKind(console, state);
  // A plot described on the command line whose screens nobody watches: the
  // menus left unanswered take Enter, and with the file named the run ends
  // at the panel, which is then the one screen written.
  const bool unwatched = commandLine.plotKind && !console.outputIsTerminal();
  state.panelWaits = !waitsForNoKey(commandLine, console.outputIsTerminal());
  const TransformAnswers answers{
      {commandLine.xTransform, commandLine.xOptionText}, {commandLine.yTransform, commandLine.yOptionText}, unwatched};
  runPlotPath(console, state, kind, files, file, answers);
  std::vector<std::string> notes = dataNoteLines(state, kind, file.bytes());
  if (!state.panelWaits) endProgram(ExitEnded, std::move(notes));
  showClosingScreen(console, std::move(notes));
}

FileName askFileName(Console& console, NameEncoding names) {
  for (;;) {
    const std::string answer = askMenu(console, FilePrompt, "file to plot (h: help)", {});
    console.clearScreen();
    if (isBlankText(answer)) continue;
    if (answer == "h") showHelpScreen(console);
    return FileName::fromTyped(answer, names);
  }
}

PlotKind askPlotKind(Console& console, RunState& state) {
  std::array<std::string_view, PlotKinds.size()> items;
  for (std::size_t k = 0; k < PlotKinds.size(); ++k) items[k] = PlotKinds[k].menuLabel;
  for (;;) {
    state.menuAnswer = askMenu(console, PlotMenu, "", items);
    if (const auto chosen = menuChoice(state.menuAnswer, PlotKinds.size())) return PlotKinds[*chosen].kind;
  }
}

// The plot menu's answer given on the command line, as if typed there.
PlotKind answeredPlotKind(RunState& state, PlotKind kind) {
  for (std::size_t k = 0; k < PlotKinds.size(); ++k) {
    if (PlotKinds[k].kind == kind) state.menuAnswer = std::to_string(k + 1);
  }
  return kind;
}

void runPlotPath(Console& console, RunState& state, PlotKind kind, FileOpener& files, const FileName& file,
                 const TransformAnswers& answers) {
  // The failure trap: armed before the file is opened, never disarmed.
  FailureNumber number = FailureNumber::OutOfMemory;
  std::string detail;
  try {
    state.step.stage = RunStep::Stage::Loading;
    BreakCheckedFiles breakableFiles(files, console);
    loadData(state, kind, breakableFiles);
    offerTransforms(console, state, kind, answers);
    state.step.stage = RunStep::Stage::Plotting;
    // Once the plot is on the screen its notes are due, however the run ends.
    console.setEndingLines(dataNoteLines(state, kind, file.bytes()));
    drawPlot(console, state, kind);
    return;
  } catch (const Failure& failure) {
    number = failure.number();
    detail = failure.detail();
  } catch (const std::bad_alloc&) {
  }
  // Composed outside the handlers, where the exception is gone and its
  // memory is free again.
  std::string line;
  try {
    line = failureLine(number, detail, state, kind, file.bytes());
  } catch (...) {
    line = ProgramPrefix + std::string(failureMessage(number));
  }
  reportFailure(console, file, std::move(line));
}

void reportFailure(Console& console, const FileName& file, std::string errorLine) {
  // A failure while the message itself is written is not trapped again.
  try {
    console.writeLine("");
    console.writeText("file ");
    console.writeText(upperCased(file.codes()));
    console.writeLine(" not found");
  } catch (const Failure&) {
  }
  std::vector<std::string> lines;
  lines.push_back(std::move(errorLine));
  endProgram(ExitFailed, std::move(lines));
}

void showClosingScreen(Console& console, std::vector<std::string> notes) {
  console.setColors(LightGrey, Black);
  console.clearScreen();
  console.moveTo(15, 1);
  console.writeLine("HISCAT collapsed to DOS");
  console.moveTo(20, 1);
  endProgram(ExitEnded, std::move(notes));
}

}  // namespace hiscat

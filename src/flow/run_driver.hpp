#pragma once
// One run from start to end: command tail, file prompt, plot menu, the plot
// path under the failure trap, the closing screen.
//
// How a run ends. Every ending throws ProgramExit, which only main catches:
// it brings the terminal up to date, restores it, writes the exit's lines to
// standard error and ends with the exit's status.
//   help screen     0  showHelpScreen: the tail -h, /? or --help, or the
//                      file prompt's answer h
//   closing screen  0  showClosingScreen, after the result panel's key; its
//                      lines are the data notes (run_report.hpp)
//   plot written    0  runProgram, after the result panel of a plot described
//                      on the command line (-p and a file) whose output is
//                      no terminal: no key, no closing screen; the data notes
//   failure trap    2  reportFailure, from runPlotPath's trap; its line says
//                      what failed (run_report.hpp)
//   break key       0  Console::breakProgram (console/console.cpp), reached
//                      from any Console call once the break is noticed
//   end of input    0  Console::waitKey, Console::readField and
//                      Console::pollKey (console/console.cpp)
// main ends four ways of its own: --version (0, before the terminal is
// touched), a usage error (1, the same), a terminal too small (1) and a
// fault of the program itself (70).

#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "data/byte_source.hpp"
#include "data/run_state.hpp"
#include "flow/command_line.hpp"
#include "flow/file_name.hpp"
#include "transform/axis_transform.hpp"

namespace hiscat {

// Never returns: every path ends by throwing ProgramExit. The run of the
// command tail alone, every name read as bytes that are codes.
[[noreturn]] void runProgram(Console& console, FileOpener& files, std::string_view rawTail);
// The run of a parsed command line; a name typed at the file prompt meets
// the file system as `names` says.
[[noreturn]] void runProgram(Console& console, FileOpener& files, const CommandLine& commandLine, NameEncoding names);
// The same in the caller's state, which holds what the run computed after
// its end (the table of a histogram).
[[noreturn]] void runProgram(Console& console, FileOpener& files, const CommandLine& commandLine, NameEncoding names,
                             RunState& state);

FileName askFileName(Console& console, NameEncoding names);
PlotKind askPlotKind(Console& console, RunState& state);
PlotKind answeredPlotKind(RunState& state, PlotKind kind);
void runPlotPath(Console& console, RunState& state, PlotKind kind, FileOpener& files, const FileName& file,
                 const TransformAnswers& answers = {});
[[noreturn]] void reportFailure(Console& console, const FileName& file, std::string errorLine);
[[noreturn]] void showClosingScreen(Console& console, std::vector<std::string> notes = {});
[[noreturn]] void showHelpScreen(Console& console);
[[noreturn]] void endProgram(int status = ExitEnded, std::vector<std::string> errorLines = {});

}  // namespace hiscat

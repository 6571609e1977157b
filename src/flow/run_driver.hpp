#pragma once
// One run from start to end: command tail, file prompt, plot menu, the plot
// path under the failure trap, the closing screen.

#include <string>
#include <string_view>

#include "console/console.hpp"
#include "data/byte_source.hpp"
#include "data/run_state.hpp"

namespace hiscat {

// Never returns: every path ends by throwing ProgramExit.
[[noreturn]] void runProgram(Console& console, FileOpener& files, std::string_view rawTail);
// Leading blanks dropped, cut at the first NUL or CR, a..z upper-cased.
std::string commandTail(std::string_view rawTail);
// The program's arguments joined by single blanks.
std::string joinArguments(int argc, const char* const* argv);

void askFileName(Console& console, RunState& state);
PlotKind askPlotKind(Console& console, RunState& state);
void runPlotPath(Console& console, RunState& state, PlotKind kind, FileOpener& files);
[[noreturn]] void reportFailure(Console& console, const RunState& state);
[[noreturn]] void showClosingScreen(Console& console);
[[noreturn]] void showHelpScreen(Console& console);
[[noreturn]] void endProgram();

}  // namespace hiscat

#pragma once
// The lines a run leaves on standard error, in plain words: what a failure
// caught by the trap really was, and notes on the data of a run that drew
// its plot. Each starts "hiscat: "; name is the data file's name as the
// system was given it. The facts come from the RunState: the step the plot
// path stood at (RunStep), the loaded data, and what the loader found out
// (DataNotes); a fact the loader leaves unknown is left out of the words.

#include <string>
#include <string_view>
#include <vector>

#include "base/failure.hpp"
#include "data/run_state.hpp"

namespace hiscat {

constexpr int MaxNoteLines = 5;

// One line. A failure of the failure table ends with its message in
// brackets; a refused open gives the system's words instead.
std::string failureLine(FailureNumber number, std::string_view detail, const RunState& state, PlotKind kind,
                        std::string_view name);
// The first MaxNoteLines notes of state.dataNotes, then "… and K more";
// nothing when there are none.
std::vector<std::string> dataNoteLines(const RunState& state, PlotKind kind, std::string_view name);

}  // namespace hiscat

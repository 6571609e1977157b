#pragma once
// Reads the named data file into the run: a counting pass over its lines,
// then a value pass over its fields, then the raw ranges.

#include <string>

#include "data/byte_source.hpp"
#include "data/data_set.hpp"
#include "data/run_state.hpp"

namespace hiscat {

// Fills state.data, state.lineText, state.rawX and, for Scatter, state.rawY.
void loadData(RunState& state, PlotKind kind, FileOpener& files);
// Sets rowCount, overLimit and lineText.
void countRows(ByteSource& file, DataSet& data, std::string& lineText);
// Fills xColumn (and yColumn for Scatter) at 1..rowCount.
void readValues(ByteSource& file, DataSet& data, PlotKind kind);

}  // namespace hiscat

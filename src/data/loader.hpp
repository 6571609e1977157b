#pragma once
// Reads the named data file into the run, as state.reading says: as a
// stream, by a counting pass over its lines, then a value pass over its
// fields; or by columns, in one pass over its lines, a row a line. Then the
// raw ranges.

#include <string>

#include "data/byte_source.hpp"
#include "data/data_set.hpp"
#include "data/read_options.hpp"
#include "data/run_state.hpp"

namespace hiscat {

// Fills state.data, state.lineText, state.rawX and, for a kind of two axes,
// state.rawY, and state.dataNotes with what was read but probably not meant.
void loadData(RunState& state, PlotKind kind, FileOpener& files);
// Sets rowCount, overLimit and lineText. With notes, adds rows left unread
// after the blank line or past the limit, and where a failure stood.
void countRows(ByteSource& file, DataSet& data, std::string& lineText, DataNotes* notes = nullptr,
               const ReadOptions& options = {});
// Fills xColumn (and yColumn for a kind of two numbers a row) at
// 1..rowCount. With notes, adds fields without a number or with text after
// it, lines read whole whose count of fields is not a row's, and where a
// failure stood; withdraws the counting pass's note on rows left unread
// where the fields ran on into them.
void readValues(ByteSource& file, DataSet& data, PlotKind kind, DataNotes* notes = nullptr,
                const ReadOptions& options = {});
// By columns: each line up to the first blank one is a row, x from field
// options.xField and y from options.yField; a line lacking a field or whose
// field holds no number is left out, and noted once for each reason. Sets
// rowCount, overLimit, lineText and the columns at 1..rowCount.
void readColumns(ByteSource& file, DataSet& data, std::string& lineText, PlotKind kind, const ReadOptions& options,
                 DataNotes* notes = nullptr);

}  // namespace hiscat

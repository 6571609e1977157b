#pragma once
// Reads the named data file into the run, as state.reading says, through
// the reader's layers (byte_blocks, tokenizer, passes, note_recorder): as a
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

// The passes one at a time over a source, each with notes of its own.
// countRows sets rowCount, overLimit and lineText; readValues fills xColumn
// (and yColumn for a kind of two numbers a row) at 1..rowCount; readColumns
// does both by columns.
void countRows(ByteSource& file, DataSet& data, std::string& lineText, DataNotes* notes = nullptr,
               const ReadOptions& options = {});
void readValues(ByteSource& file, DataSet& data, PlotKind kind, DataNotes* notes = nullptr,
                const ReadOptions& options = {});
void readColumns(ByteSource& file, DataSet& data, std::string& lineText, PlotKind kind, const ReadOptions& options,
                 DataNotes* notes = nullptr);

}  // namespace hiscat

#pragma once
// A big regular file read as a stream on every core: cut at line ends into
// pieces, one a processor, each piece's rows read on a thread of its own
// straight into the columns, the pieces joined in order. On one processor
// it is one piece, still read once where the passes read it twice. It takes the common file, a line a
// row of plain numbers (one, or two with one blank, tab or comma between)
// with nothing else in it; anything else in any piece (a blank line, a
// header, a NUL, a Ctrl-Z, a field of other text, more rows than the run
// holds) leaves the file to the passes, which read it as ever. So what it
// reads is exactly what the passes read: the same rows, values, line text
// and notes (none but where the reading stood).

#include <string>

#include "data/byte_source.hpp"
#include "data/data_set.hpp"
#include "data/note_recorder.hpp"
#include "data/passes.hpp"
#include "data/plot_kind.hpp"
#include "data/read_options.hpp"

namespace hiscat {

// True when the file was read: data, lineText and the place of the notes
// are set as the counting and the value pass set them. False when the
// passes are to read it; data is then as it was given. The break key and
// the ending signals act through file.whileWaiting, which may raise: the
// pieces' threads are stopped and joined first.
bool readInPieces(FilePieces& file, DataSet& data, std::string& lineText, NoteRecorder& notes, PlotKind kind,
                  const ReadOptions& options, const RowLimit& limit);

}  // namespace hiscat

#include "data/loader.hpp"

#include <memory>
#include <string>
#include <utility>

#include "base/failure.hpp"
#include "base/number_parse.hpp"
#include "data/exact_values.hpp"
#include "data/note_recorder.hpp"
#include "data/passes.hpp"
#include "data/piece_reading.hpp"
#include "data/tokenizer.hpp"

namespace hiscat {

namespace {

// The columns given must be the columns the plot kind reads.
void checkColumnsFit(const ReadOptions& options, PlotKind kind) {
  const int wanted = plotKindInfo(kind).columnsPerRow;
  const int given = options.yField > 0 ? 2 : 1;
  if (wanted == given) return;
  std::string words("--columns=");
  words += std::to_string(options.xField);
  if (options.yField > 0) {
    words += ',';
    words += std::to_string(options.yField);
  }
  words += given == 1 ? " names one column, and a " : " names two columns, and a ";
  words += plotKindInfo(kind).name;
  words += wanted == 1 ? " reads one (--columns=N)" : " reads two (--columns=N,M)";
  raiseFailure(FailureNumber::IllegalFunctionCall, std::move(words));
}

// A source that can hold no more (standard input keeping its bytes within
// the budget): said with the rows read so far.
template <typename Pass>
void withinMemory(const DataSet& data, const RowLimit& limit, Pass pass) {
  try {
    pass();
  } catch (const Failure& failure) {
    if (failure.number() != FailureNumber::OutOfMemory || !failure.detail().empty()) throw;
    raiseRowsFill(limit, RowLimit::Past::Memory, data.rowCount);
  }
}

// The passes, each with the file open only while it reads.
void readPasses(RunState& state, PlotKind kind, FileOpener& files, NoteRecorder& notes, const RowLimit& limit) {
  const ReadOptions& options = state.reading;
  // A big file of plain rows on every core; anything else (times too) by
  // the passes.
  const bool timed = options.timeAxes[0] || options.timeAxes[1];
  if (options.readsTwice() && !options.header && !timed) {
    if (const std::unique_ptr<FilePieces> pieces = files.openPieces(state.fileName)) {
      if (readInPieces(*pieces, state.data, state.lineText, notes, kind, options, limit)) {
        if (!pieces->unchanged()) raiseFailure(FailureNumber::FileNotFound, "the file changed while it was read");
        return;
      }
    }
  }
  withinMemory(state.data, limit, [&] {
    const std::unique_ptr<ByteSource> file = files.open(state.fileName);
    Tokenizer in(*file);
    if (options.byColumns()) {
      readColumns(in, state.data, state.lineText, kind, options, notes, limit);
    } else {
      countRows(in, state.data, state.lineText, notes, options, limit);
    }
  });
  if (options.readsTwice()) {
    withinMemory(state.data, limit, [&] {
      const std::unique_ptr<ByteSource> file = files.open(state.fileName);
      Tokenizer in(*file);
      readValues(in, state.data, kind, notes, options);
    });
  }
}

// Where a stream's values all round to one single, whether they differ in
// the file: the file is read again, each value by its text.
void lookForRoundedAlike(RunState& state, PlotKind kind, FileOpener& files) {
  DataSet& data = state.data;
  bool alike = false;
  for (const Axis axis : axesOf(kind)) {
    const ValueRange& range = axis == Axis::X ? state.rawX : state.rawY;
    alike = alike || (range.min == range.max && !timeRangeOf(data, axis));
  }
  // A table's pass has told already.
  if (!alike || data.rowCount < 2 || state.reading.byColumns()) return;
  ExactValues exact;
  DataSet again;
  std::string lineText;
  const ReadOptions& options = state.reading;
  NoteRecorder none(nullptr);
  const RowLimit limit = rowLimitOf(options, kind);
  try {
    {
      const std::unique_ptr<ByteSource> file = files.open(state.fileName);
      Tokenizer in(*file);
      countRows(in, again, lineText, none, options, limit);
    }
    const std::unique_ptr<ByteSource> file = files.open(state.fileName);
    Tokenizer in(*file);
    readValues(in, again, kind, none, options, &exact);
  } catch (const Failure&) {
    // A file changed since, or standard input read once: the values are
    // told as they were read.
    return;
  }
  for (const Axis axis : axesOf(kind)) {
    data.roundedAlike[axisIndex(axis)] = exact.differ(static_cast<int>(axisIndex(axis)));
  }
}

}  // namespace

void countRows(ByteSource& file, DataSet& data, std::string& lineText, DataNotes* notes, const ReadOptions& options) {
  Tokenizer in(file);
  NoteRecorder recorder(notes);
  countRows(in, data, lineText, recorder, options, rowLimitOf(options, PlotKind::Histogram));
  recorder.finish();
}

void readValues(ByteSource& file, DataSet& data, PlotKind kind, DataNotes* notes, const ReadOptions& options) {
  Tokenizer in(file);
  NoteRecorder recorder(notes);
  readValues(in, data, kind, recorder, options);
  recorder.finish();
}

void readColumns(ByteSource& file, DataSet& data, std::string& lineText, PlotKind kind, const ReadOptions& options,
                 DataNotes* notes) {
  Tokenizer in(file);
  NoteRecorder recorder(notes);
  readColumns(in, data, lineText, kind, options, recorder, rowLimitOf(options, kind));
  recorder.finish();
}

void loadData(RunState& state, PlotKind kind, FileOpener& files) {
  state.dataNotes = DataNotes{};
  const ReadOptions& options = state.reading;
  NoteRecorder notes(&state.dataNotes);
  if (options.byColumns()) checkColumnsFit(options, kind);
  RowLimit limit = rowLimitOf(options, kind);
  limit.bytesHeld = options.readsTwice() && files.keepsWhatIsRead(state.fileName);
  // The notes so far are decided at a failure too, with where it stood.
  try {
    readPasses(state, kind, files, notes, limit);
  } catch (...) {
    notes.finish();
    throw;
  }
  notes.finish();
  state.rawX = scanRange(state.data.xColumn, state.data.rowCount);
  if (plotKindInfo(kind).axisCount > 1) state.rawY = scanRange(state.data.yColumn, state.data.rowCount);
  lookForRoundedAlike(state, kind, files);
}

}  // namespace hiscat

#include "data/loader.hpp"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <limits>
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

// The blocks of a source read once, given to the counting pass and to the
// value pass each as a source of its own: a block is kept only while one
// pass has yet to read it. Only the counting pass reads on while it counts,
// so a read's failure or a wait comes where a file's counting pass meets
// it; the value pass, reaching the last block read, has the counting pass
// count on. The passes stand at most a line apart (the line rule refuses
// a line longer than MaxTextLength), so a few blocks are kept at most; only
// a header, passed over however long, could need more: past a fixed buffer
// its bytes take memory as rows do.
class OnePassBlocks {
 public:
  static constexpr std::size_t FixedBuffer = std::size_t{1} << 20;
  OnePassBlocks(ByteSource& source, const DataSet& data, const RowLimit& limit)
      : source_(source), data_(data), limit_(limit) {}
  ByteSource& counting() { return counting_; }
  ByteSource& values() { return values_; }
  void countWith(RowCounter& counter) { counter_ = &counter; }
  // The value pass reads no more (it ended or failed).
  void valuesDone() {
    values_.done = true;
    release();
  }

 private:
  struct Pass final : ByteSource {
    Pass(OnePassBlocks& blocks, bool counting) : all(blocks), counts(counting) {}
    std::string_view nextBlock() override { return all.nextFor(*this); }
    OnePassBlocks& all;
    bool counts;
    bool done = false;
    std::size_t next = 0;  // the index of the block it reads next
  };

  std::size_t front() const { return first_ + blocks_.size(); }

  std::string_view nextFor(Pass& pass) {
    if (!pass.counts) {
      while (pass.next == front() && counter_ != nullptr && !counter_->done()) {
        counter_->countTo(data_.rowCount + 1);
      }
    }
    if (pass.next == front()) {
      if (ended_) return {};
      const std::string_view block = source_.nextBlock();
      if (block.empty()) {
        ended_ = true;
        return {};
      }
      const std::size_t rows = limit_.rowBytes * static_cast<std::size_t>(data_.rowCount);
      if (held_ + block.size() > FixedBuffer && held_ + block.size() - FixedBuffer > limit_.memory - rows) {
        raiseRowsFill(limit_, RowLimit::Past::Memory, data_.rowCount);
      }
      blocks_.emplace_back(block);
      held_ += block.size();
    }
    const std::string_view block = blocks_[pass.next - first_];
    ++pass.next;
    release();
    return block;
  }

  // Drops the blocks both passes are past: each keeps the one it reads.
  void release() {
    constexpr std::size_t Past = std::numeric_limits<std::size_t>::max();
    const bool countingDone = counter_ != nullptr && counter_->done();
    const std::size_t counting = countingDone || counting_.next == 0 ? Past : counting_.next - 1;
    const std::size_t values = values_.done ? Past : values_.next == 0 ? 0 : values_.next - 1;
    const std::size_t keep = std::min({counting, values, front()});
    while (first_ < keep) {
      held_ -= blocks_.front().size();
      blocks_.pop_front();
      ++first_;
    }
  }

  ByteSource& source_;
  const DataSet& data_;
  RowCounter* counter_ = nullptr;
  Pass counting_{*this, true};
  Pass values_{*this, false};
  std::deque<std::string> blocks_;
  const RowLimit& limit_;
  std::size_t first_ = 0;  // the index of blocks_.front()
  std::size_t held_ = 0;   // the bytes of blocks_
  bool ended_ = false;
};

// Both passes over one opening of a source read once. The value pass asks
// for the rows as it goes; a failure of its own comes only once the rows are
// counted, as the counting pass's failures come first from a file.
void readOnce(RunState& state, PlotKind kind, ByteSource& file, NoteRecorder& notes, const RowLimit& limit) {
  const ReadOptions& options = state.reading;
  OnePassBlocks blocks(file, state.data, limit);
  Tokenizer countIn(blocks.counting());
  Tokenizer valueIn(blocks.values());
  RowCounter counter(countIn, state.data, state.lineText, notes, options, limit);
  blocks.countWith(counter);
  try {
    readValues(valueIn, state.data, kind, notes, options, &counter);
  } catch (...) {
    blocks.valuesDone();
    counter.countTo(std::numeric_limits<int>::max());
    throw;
  }
  blocks.valuesDone();
}

// A source that can hold no more (the rows within the budget): said with
// the rows read so far.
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
  if (options.readsTwice() && files.readsOnce(state.fileName)) {
    return withinMemory(state.data, limit, [&] {
      const std::unique_ptr<ByteSource> file = files.open(state.fileName);
      readOnce(state, kind, *file, notes, limit);
    });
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
  // A source read once told it as it was read.
  if (files.readsOnce(state.fileName)) return;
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
    readValues(in, again, kind, none, options, nullptr, &exact);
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
  const RowLimit limit = rowLimitOf(options, kind);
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

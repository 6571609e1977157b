#pragma once
// The passes of the reader, each a short loop over the tokens of one
// opening of the file: counting the rows and reading their values (the
// stream of fields), or reading a table's columns (a row a line). Each tells
// the note recorder what it saw.

#include <string>
#include <string_view>

#include "data/data_set.hpp"
#include "data/exact_values.hpp"
#include "data/note_recorder.hpp"
#include "data/plot_kind.hpp"
#include "data/read_options.hpp"
#include "data/tokenizer.hpp"

namespace hiscat {

// The rows a pass may keep, and what reaching them means: past the rows
// asked for (-n), a note; past the rows a run can hold or the memory it may
// use, a failure that says so.
struct RowLimit {
  enum class Past { Noted, RowCap, Memory };
  int rows;
  Past past;
  std::size_t memory = 0;  // the budget, for its words
  std::size_t rowBytes = sizeof(float);
};
RowLimit rowLimitOf(const ReadOptions& options, PlotKind kind);
// The failure at the row cap or the memory budget (past) after `rows` rows:
// Out of memory, with words that say which and that -n N reads fewer.
[[noreturn]] void raiseRowsFill(const RowLimit& limit, RowLimit::Past past, int rows);

// The counting pass a step at a time: it sets rowCount, overLimit and
// lineText, the lines up to the first blank one, at most limit.rows of
// them. Run beside the value pass over a source read once, it counts only
// as far as the value pass asks. Where it stands is its own place, given to
// the recorder when it fails.
class RowCounter {
 public:
  RowCounter(Tokenizer& in, DataSet& data, std::string& lineText, NoteRecorder& notes, const ReadOptions& options,
             const RowLimit& limit);
  // Counts on until `rows` rows are counted or the rows end: the rows
  // counted so far.
  int countTo(int rows);
  bool done() const { return done_; }
  const ReadPlace& place() const { return place_; }

 private:
  void step();

  Tokenizer& in_;
  DataSet& data_;
  std::string& lineText_;
  NoteRecorder& notes_;
  const ReadOptions& options_;
  RowLimit limit_;
  ReadPlace place_;
  std::string_view last_;
  bool started_ = false;
  bool done_ = false;
};

// The counting pass at once, to the end of the rows.
void countRows(Tokenizer& in, DataSet& data, std::string& lineText, NoteRecorder& notes, const ReadOptions& options,
               const RowLimit& limit);
// Fills xColumn (and yColumn for a kind of two numbers a row) at
// 1..rowCount from the fields in order, wherever their lines end: the rows
// counted already, or, with a counter, those it counts as the values need.
// A time axis's field that holds no time leaves its row out (rowCount is
// then the rows kept). With exact, every value is read by its text and seen.
void readValues(Tokenizer& in, DataSet& data, PlotKind kind, NoteRecorder& notes, const ReadOptions& options,
                RowCounter* counter = nullptr, ExactValues* exact = nullptr);
// By columns: each line up to the first blank one is a row, x from field
// options.xField and y from options.yField; a line lacking a field or whose
// field holds no number (on a time axis: no time) is left out. Sets
// rowCount, overLimit, lineText, the columns at 1..rowCount and whether
// values that round alike differ in the file.
void readColumns(Tokenizer& in, DataSet& data, std::string& lineText, PlotKind kind, const ReadOptions& options,
                 NoteRecorder& notes, const RowLimit& limit);

// Whether any field of the line, cut as the columns are (with the
// delimiter, if one is given), holds a number: a first line of none may be
// a header.
bool lineHoldsNumber(std::string_view line, std::optional<char> delimiter, bool commaSeparates = true);

}  // namespace hiscat

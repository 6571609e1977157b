#include "data/loader.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "base/failure.hpp"
#include "base/number_text.hpp"
#include "data/data_reader.hpp"

namespace hiscat {

namespace {

// The notes on the fields of the value pass, line by line.
class FieldTally {
 public:
  FieldTally(DataNotes* notes, int fieldsPerRow) : notes_(notes), fieldsPerRow_(fieldsPerRow) {}

  // Before each field, with the line it starts on.
  void startField(int line) {
    if (line != line_) {
      closeLine();
      line_ = line;
      fields_ = 0;
    }
    ++fields_;
    if (notes_ != nullptr) {
      notes_->reading.line = line_;
      notes_->reading.field = fields_;
      notes_->reading.text.clear();
    }
  }
  // The field's text, before its number is read from it.
  void fieldText(std::string_view text) {
    if (notes_ != nullptr) notes_->reading.text.assign(text);
  }
  void fieldRead(const NumberFindings& findings) {
    if (notes_ == nullptr) return;
    // An empty field (a blank line's, one between two commas) is no number
    // the file holds, though it reads as 0.
    if (!notes_->reading.text.empty()) ++notes_->reading.numbersRead;
    if (!findings.digits) {
      notes_->add({DataNote::Kind::NoNumber, line_, 0, notes_->reading.text});
    } else if (findings.textAfter) {
      notes_->add({DataNote::Kind::TextAfterNumber, line_, 0, notes_->reading.text});
    }
  }
  // After the last field: the last line was read whole if the reader has
  // left it; otherwise it is noted only when more fields follow on it. A
  // counted row that no field came from is noted as not read.
  void finish(DataReader& in, int rowCount) {
    if (notes_ == nullptr || line_ == 0) return;
    int firstUnread = line_ + 1;
    if (in.line() != line_) {
      closeLine();
      firstUnread = in.line();
    } else if (in.moreOnLine()) {
      notes_->add({DataNote::Kind::FieldsLeftOnLine, line_, fields_});
    }
    // The rows are the lines from the first on.
    if (firstUnread <= rowCount) notes_->add({DataNote::Kind::RowsNotReached, firstUnread, rowCount});
  }
  // The line the last field was read from; 0 before the first.
  int lastLine() const { return line_; }

 private:
  void closeLine() {
    if (notes_ != nullptr && line_ != 0 && fields_ != fieldsPerRow_) {
      notes_->add({DataNote::Kind::FieldsOnLine, line_, fields_});
    }
  }

  DataNotes* notes_;
  int fieldsPerRow_;
  int line_ = 0;
  int fields_ = 0;
};

// The value pass reads as many numbers as the rows need, wherever they
// stand, so it can read on past where the counting pass stopped (a scatter
// plot of one number a line): its note that those lines were not read is
// then withdrawn.
void withdrawUnreadRowsNote(DataNotes& notes, int lastLineRead) {
  for (auto note = notes.kept.begin(); note != notes.kept.end(); ++note) {
    const bool unread = note->kind == DataNote::Kind::RowsAfterBlankLine || note->kind == DataNote::Kind::RowsPastLimit;
    if (unread && note->line <= lastLineRead) {
      notes.kept.erase(note);
      --notes.count;
      return;
    }
  }
}

float readNumber(DataReader& in, FieldTally& tally) {
  tally.startField(in.line());
  const std::string_view text = in.nextField();
  tally.fieldText(text);
  NumberFindings findings;
  const std::optional<float> value = parseNumber(text, NumberRules::File, &findings);
  if (!value) raiseFailure(FailureNumber::TypeMismatch);
  tally.fieldRead(findings);
  return *value;
}

}  // namespace

void countRows(ByteSource& file, DataSet& data, std::string& lineText, DataNotes* notes) {
  DataReader in(file);
  data.rowCount = 0;
  data.overLimit = 0;
  std::optional<std::string_view> line;
  if (notes != nullptr) notes->reading = ReadPlace{.countingPass = true};
  for (int lineNumber = in.line(); !in.atEnd(); lineNumber = in.line()) {
    if (notes != nullptr) notes->reading.line = lineNumber;
    line = in.nextLine();
    if (DataReader::isBlankLine(*line)) {
      // Kept before looking on, which may leave the block the line is in.
      lineText.assign(*line);
      line.reset();
      if (notes != nullptr) {
        if (const std::optional<int> next = in.lineOfNextRow()) {
          notes->add({DataNote::Kind::RowsAfterBlankLine, *next, lineNumber});
        } else if (!in.atEnd()) {
          // More blanks than the look goes over, and data after them: not
          // read from where the look stopped.
          notes->add({DataNote::Kind::RowsAfterBlankLine, in.line(), lineNumber});
        }
      }
      break;
    }
    ++data.rowCount;
    if (data.rowCount == MaxRows + 1) {
      data.overLimit = 1;
      data.rowCount = MaxRows;
      if (notes != nullptr) notes->add({DataNote::Kind::RowsPastLimit, lineNumber});
      break;
    }
  }
  if (line) lineText.assign(*line);
}

void readValues(ByteSource& file, DataSet& data, PlotKind kind, DataNotes* notes) {
  DataReader in(file);
  FieldTally tally(notes, plotKindInfo(kind).columnsPerRow);
  const int count = data.rowCount;
  const bool pairs = plotKindInfo(kind).columnsPerRow > 1;
  if (notes != nullptr) notes->reading = ReadPlace{};
  for (int i = 1; i <= count; ++i) {
    data.xColumn[i] = readNumber(in, tally);
    if (pairs) data.yColumn[i] = readNumber(in, tally);
  }
  tally.finish(in, count);
  if (notes != nullptr) withdrawUnreadRowsNote(*notes, tally.lastLine());
}

void loadData(RunState& state, PlotKind kind, FileOpener& files) {
  state.dataNotes = DataNotes{};
  // Each pass has the file open only while it reads.
  {
    const std::unique_ptr<ByteSource> file = files.open(state.fileName);
    countRows(*file, state.data, state.lineText, &state.dataNotes);
  }
  {
    const std::unique_ptr<ByteSource> file = files.open(state.fileName);
    readValues(*file, state.data, kind, &state.dataNotes);
  }
  state.rawX = scanRange(state.data.xColumn, state.data.rowCount);
  if (plotKindInfo(kind).axisCount > 1) state.rawY = scanRange(state.data.yColumn, state.data.rowCount);
}

}  // namespace hiscat

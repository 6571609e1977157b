#include "data/loader.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "console/failure.hpp"
#include "console/number_text.hpp"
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
  }
  void fieldRead(const NumberFindings& findings) {
    if (notes_ == nullptr) return;
    if (!findings.digits) {
      notes_->add({DataNote::Kind::NoNumber, line_});
    } else if (findings.textAfter) {
      notes_->add({DataNote::Kind::TextAfterNumber, line_});
    }
  }
  // After the last field: the last line was read whole if the reader has
  // left it; otherwise it is noted only when more fields follow on it.
  void finish(DataReader& in) {
    if (notes_ == nullptr || line_ == 0) return;
    if (in.line() != line_) {
      closeLine();
    } else if (in.moreOnLine()) {
      notes_->add({DataNote::Kind::FieldsLeftOnLine, line_, fields_});
    }
  }
  void failed() const {
    if (notes_ != nullptr) notes_->failedAt = ReadPlace{false, line_, fields_};
  }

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

float readNumber(DataReader& in, FieldTally& tally) {
  tally.startField(in.line());
  NumberFindings findings;
  const std::optional<float> value = parseNumber(in.nextField(), NumberRules::File, &findings);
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
  int lineNumber = 0;
  try {
    for (lineNumber = in.line(); !in.atEnd(); lineNumber = in.line()) {
      line = in.nextLine();
      if (DataReader::isBlankLine(*line)) {
        // Kept before looking on, which may leave the block the line is in.
        lineText.assign(*line);
        line.reset();
        if (notes != nullptr) {
          if (const std::optional<int> next = in.lineOfNextRow()) {
            notes->add({DataNote::Kind::RowsAfterBlankLine, *next, lineNumber});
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
  } catch (...) {
    if (notes != nullptr) notes->failedAt = ReadPlace{true, lineNumber, 0};
    throw;
  }
  if (line) lineText.assign(*line);
}

void readValues(ByteSource& file, DataSet& data, PlotKind kind, DataNotes* notes) {
  DataReader in(file);
  FieldTally tally(notes, kind == PlotKind::Scatter ? 2 : 1);
  const int count = data.rowCount;
  try {
    for (int i = 1; i <= count; ++i) {
      data.xColumn[i] = readNumber(in, tally);
      if (kind == PlotKind::Scatter) data.yColumn[i] = readNumber(in, tally);
    }
  } catch (...) {
    tally.failed();
    throw;
  }
  tally.finish(in);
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
  if (kind == PlotKind::Scatter) state.rawY = scanRange(state.data.yColumn, state.data.rowCount);
}

}  // namespace hiscat

#include "data/loader.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "console/failure.hpp"
#include "console/number_text.hpp"
#include "data/data_reader.hpp"

namespace hiscat {

namespace {

float readNumber(DataReader& in) {
  const std::optional<float> value = parseNumber(in.nextField(), NumberRules::File);
  if (!value) raiseFailure(FailureNumber::TypeMismatch);
  return *value;
}

}  // namespace

void countRows(ByteSource& file, DataSet& data, std::string& lineText) {
  DataReader in(file);
  data.rowCount = 0;
  data.overLimit = 0;
  std::optional<std::string_view> line;
  while (!in.atEnd()) {
    line = in.nextLine();
    if (DataReader::isBlankLine(*line)) break;
    ++data.rowCount;
    if (data.rowCount == MaxRows + 1) {
      data.overLimit = 1;
      data.rowCount = MaxRows;
      break;
    }
  }
  if (line) lineText.assign(*line);
}

void readValues(ByteSource& file, DataSet& data, PlotKind kind) {
  DataReader in(file);
  const int count = data.rowCount;
  for (int i = 1; i <= count; ++i) {
    data.xColumn[i] = readNumber(in);
    if (kind == PlotKind::Scatter) data.yColumn[i] = readNumber(in);
  }
}

void loadData(RunState& state, PlotKind kind, FileOpener& files) {
  // Each pass has the file open only while it reads.
  {
    const std::unique_ptr<ByteSource> file = files.open(state.fileName);
    countRows(*file, state.data, state.lineText);
  }
  {
    const std::unique_ptr<ByteSource> file = files.open(state.fileName);
    readValues(*file, state.data, kind);
  }
  state.rawX = scanRange(state.data.xColumn, state.data.rowCount);
  if (kind == PlotKind::Scatter) state.rawY = scanRange(state.data.yColumn, state.data.rowCount);
}

}  // namespace hiscat

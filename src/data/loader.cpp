#include "data/loader.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/failure.hpp"
#include "console/number_text.hpp"

namespace hiscat {

namespace {

constexpr int LineFeed = 10;
constexpr int CarriageReturn = 13;
constexpr int CtrlZ = 26;
constexpr int Blank = 32;
constexpr int Comma = 44;

// The longest text a line or a field may hold.
constexpr std::size_t MaxTextLength = 32767;

// The file as the loader sees it: NUL bytes dropped, and the data ending at
// the physical end or at the first Ctrl-Z. The source is walked one block at
// a time, and no block after the one holding a Ctrl-Z is ever asked for.
class DataStream {
 public:
  explicit DataStream(ByteSource& source) : source_(source) {}

  // The next byte, or -1 at the end of data; not consumed.
  int peek() {
    for (;;) {
      if (position_ == block_.size() && !nextBlock()) return -1;
      const int byte = static_cast<unsigned char>(block_[position_]);
      if (byte == CtrlZ) {
        endData();
        return -1;
      }
      if (byte != 0) return byte;
      ++position_;
    }
  }
  // Consumes the byte the last peek returned; only after a peek that
  // returned one.
  void skip() { ++position_; }
  bool atEnd() { return peek() < 0; }

  // Takes, within the current block, the bytes from here up to the first
  // NUL, Ctrl-Z or byte that isSpecial picks out; these are left for peek.
  // The view is used before the stream is read any further.
  template <typename Special>
  std::string_view takeRun(Special isSpecial) {
    const std::size_t start = position_;
    while (position_ < block_.size()) {
      const int byte = static_cast<unsigned char>(block_[position_]);
      if (byte == 0 || byte == CtrlZ || isSpecial(byte)) break;
      ++position_;
    }
    return {block_.data() + start, position_ - start};
  }

 private:
  bool nextBlock() {
    if (ended_) return false;
    block_ = source_.nextBlock();
    position_ = 0;
    if (block_.empty()) endData();
    return !ended_;
  }
  void endData() {
    ended_ = true;
    block_ = {};
    position_ = 0;
  }

  ByteSource& source_;
  std::string_view block_;
  std::size_t position_ = 0;
  bool ended_ = false;
};

void appendLimited(std::string& text, std::string_view bytes) {
  if (bytes.size() > MaxTextLength - text.size()) raiseFailure(FailureNumber::StringTooLong);
  text.append(bytes);
}

void appendLimited(std::string& text, int byte) {
  if (text.size() >= MaxTextLength) raiseFailure(FailureNumber::StringTooLong);
  text.push_back(static_cast<char>(byte));
}

bool isLineBreak(int byte) { return byte == CarriageReturn || byte == LineFeed; }
bool isFieldBreak(int byte) { return byte == Comma || byte == Blank || isLineBreak(byte); }

// A line ends at a carriage return, which takes one line feed after it
// along. A carriage return right after a line feed of the line's own text
// is part of the text, so a file with line feeds alone is one line.
void readLine(DataStream& in, std::string& line) {
  line.clear();
  bool afterLineFeed = false;
  for (int byte = in.peek(); byte >= 0; byte = in.peek()) {
    // Bytes that are neither line feed nor carriage return go in as a run.
    const std::string_view run = in.takeRun(isLineBreak);
    if (!run.empty()) {
      appendLimited(line, run);
      afterLineFeed = false;
      continue;
    }
    in.skip();
    if (byte == CarriageReturn && !afterLineFeed) {
      if (in.peek() == LineFeed) in.skip();
      return;
    }
    appendLimited(line, byte);
    afterLineFeed = byte == LineFeed;
  }
}

bool isBlankLine(const std::string& line) {
  for (const char c : line) {
    if (c != Blank) return false;
  }
  return true;
}

// After a blank that ended a field, further blanks and then one comma or
// one line end belong to the same separator.
void skipAfterBlank(DataStream& in) {
  while (in.peek() == Blank) in.skip();
  const int next = in.peek();
  if (next == Comma) {
    in.skip();
  } else if (next == CarriageReturn) {
    in.skip();
    if (in.peek() == LineFeed) in.skip();
  }
}

// Cuts the next numeric field from the stream. Finding only blanks or
// nothing before the end of data is reading past the end of the file.
void readField(DataStream& in, std::string& field) {
  field.clear();
  while (in.peek() == Blank) in.skip();
  if (in.atEnd()) raiseFailure(FailureNumber::InputPastEndOfFile);

  bool afterLineFeed = false;
  for (int byte = in.peek(); byte >= 0; byte = in.peek()) {
    // Bytes that neither end a field nor are a line feed go in as a run.
    const std::string_view run = in.takeRun(isFieldBreak);
    if (!run.empty()) {
      appendLimited(field, run);
      afterLineFeed = false;
      continue;
    }
    in.skip();
    switch (byte) {
      case Comma:
        return;
      case Blank:
        skipAfterBlank(in);
        return;
      case CarriageReturn:
        if (afterLineFeed) {
          // Dropped: a line feed does not end a field, nor does the
          // carriage return that follows it.
          afterLineFeed = false;
          continue;
        }
        if (in.peek() == LineFeed) in.skip();
        return;
      default:
        appendLimited(field, byte);
        afterLineFeed = byte == LineFeed;
    }
  }
}

float readNumber(DataStream& in, std::string& field) {
  readField(in, field);
  const std::optional<float> value = parseNumber(field, NumberRules::File);
  if (!value) raiseFailure(FailureNumber::TypeMismatch);
  return *value;
}

}  // namespace

void countRows(ByteSource& file, DataSet& data, std::string& lineText) {
  DataStream in(file);
  data.rowCount = 0;
  data.overLimit = 0;
  while (!in.atEnd()) {
    readLine(in, lineText);
    if (isBlankLine(lineText)) return;
    ++data.rowCount;
    if (data.rowCount == MaxRows + 1) {
      data.overLimit = 1;
      data.rowCount = MaxRows;
      return;
    }
  }
}

void readValues(ByteSource& file, DataSet& data, PlotKind kind) {
  DataStream in(file);
  std::string field;
  const int count = data.rowCount;
  for (int i = 1; i <= count; ++i) {
    data.xColumn[i] = readNumber(in, field);
    if (kind == PlotKind::Scatter) data.yColumn[i] = readNumber(in, field);
  }
}

ValueRange scanRange(const Column& column, int count) {
  ValueRange range{1E+11f, -1E+11f};
  for (int i = 1; i <= count; ++i) {
    const float value = column[i];
    if (value < range.min) range.min = value;
    if (value > range.max) range.max = value;
  }
  return range;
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

#include "data/loader.hpp"

#include <array>
#include <cstddef>
#include <initializer_list>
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

// The bytes a run of plain text stops at: NUL and Ctrl-Z always, and the
// ones a caller names. A table, since runs are scanned byte by byte.
class StopBytes {
 public:
  constexpr StopBytes(std::initializer_list<int> bytes) {
    member_[0] = true;
    member_[CtrlZ] = true;
    for (const int byte : bytes) member_[static_cast<std::size_t>(byte)] = true;
  }
  constexpr bool holds(char c) const { return member_[static_cast<unsigned char>(c)]; }

 private:
  std::array<bool, 256> member_{};
};

constexpr StopBytes LineBreaks{CarriageReturn, LineFeed};
constexpr StopBytes FieldBreaks{Comma, Blank, CarriageReturn, LineFeed};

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
  // NUL, Ctrl-Z or byte of the stop set; these are left for peek. The view
  // is used before the stream is read any further.
  std::string_view takeRun(const StopBytes& stops) {
    const char* const start = block_.data() + position_;
    const char* const end = block_.data() + block_.size();
    const char* at = start;
    while (at != end && !stops.holds(*at)) ++at;
    position_ = static_cast<std::size_t>(at - block_.data());
    return {start, static_cast<std::size_t>(at - start)};
  }

  // The byte at the current place of the block as it stands, or -1 at the
  // block's end; never moves to another block.
  int byteInBlock() const {
    return position_ < block_.size() ? static_cast<unsigned char>(block_[position_]) : -1;
  }

  // A line that lies in this block up to the carriage return ending it and
  // the byte after that: taken with its line feed, if one follows, and its
  // text given. Otherwise, or past maxLength, nothing is taken.
  std::optional<std::string_view> takeLineInBlock(std::size_t maxLength) {
    const char* const start = block_.data() + position_;
    const char* const end = block_.data() + block_.size();
    const char* at = start;
    while (at != end && !LineBreaks.holds(*at)) ++at;
    if (at == end || *at != CarriageReturn || static_cast<std::size_t>(at - start) > maxLength) {
      return std::nullopt;
    }
    const char* next = at + 1;
    if (next == end) return std::nullopt;
    if (*next == LineFeed) {
      ++next;
    } else if (LineBreaks.holds(*next) && *next != CarriageReturn) {
      return std::nullopt;  // NUL or Ctrl-Z: left to the general reading
    }
    position_ = static_cast<std::size_t>(next - block_.data());
    return std::string_view(start, static_cast<std::size_t>(at - start));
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

// A line ends at a carriage return, which takes one line feed after it
// along. A carriage return right after a line feed of the line's own text
// is part of the text, so a file with line feeds alone is one line.
void readLine(DataStream& in, std::string& line) {
  line.clear();
  bool afterLineFeed = false;
  for (int byte = in.peek(); byte >= 0; byte = in.peek()) {
    // Bytes that are neither line feed nor carriage return go in as a run.
    const std::string_view run = in.takeRun(LineBreaks);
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

bool isBlankLine(std::string_view line) {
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

// The separator that ended a field, already taken: a blank takes further
// blanks and one comma or line end along, a carriage return one line feed.
void finishSeparator(DataStream& in, int separator) {
  if (separator == Blank) {
    skipAfterBlank(in);
  } else if (separator == CarriageReturn) {
    if (in.peek() == LineFeed) in.skip();
  }
}

// The rest of a field that does not end within its first run: field holds
// that run, and the stream stands just after it.
void readFieldRest(DataStream& in, std::string& field) {
  bool afterLineFeed = false;
  for (int byte = in.peek(); byte >= 0; byte = in.peek()) {
    // Bytes that neither end a field nor are a line feed go in as a run.
    const std::string_view run = in.takeRun(FieldBreaks);
    if (!run.empty()) {
      appendLimited(field, run);
      afterLineFeed = false;
      continue;
    }
    in.skip();
    switch (byte) {
      case Comma:
      case Blank:
        finishSeparator(in, byte);
        return;
      case CarriageReturn:
        if (afterLineFeed) {
          // Dropped: a line feed does not end a field, nor does the
          // carriage return that follows it.
          afterLineFeed = false;
          continue;
        }
        finishSeparator(in, byte);
        return;
      default:
        appendLimited(field, byte);
        afterLineFeed = byte == LineFeed;
    }
  }
}

float fieldValue(std::string_view text) {
  const std::optional<float> value = parseNumber(text, NumberRules::File);
  if (!value) raiseFailure(FailureNumber::TypeMismatch);
  return *value;
}

// Cuts the next numeric field from the stream and reads its number. Finding
// only blanks or nothing before the end of data is reading past the end of
// the file.
float readNumber(DataStream& in, std::string& field) {
  while (in.peek() == Blank) in.skip();
  if (in.atEnd()) raiseFailure(FailureNumber::InputPastEndOfFile);

  const std::string_view run = in.takeRun(FieldBreaks);
  const int separator = in.byteInBlock();
  if (!run.empty() && run.size() <= MaxTextLength &&
      (separator == Comma || separator == Blank || separator == CarriageReturn)) {
    // The whole field lies in this block: it is read where it stands, before
    // the separator is taken, since taking it may fetch the next block. A
    // failure of the separator's reading still comes first, as it would
    // with the field read to its end before its number.
    in.skip();
    float value = 0;
    try {
      value = fieldValue(run);
    } catch (...) {
      finishSeparator(in, separator);
      throw;
    }
    finishSeparator(in, separator);
    return value;
  }

  field.clear();
  appendLimited(field, run);
  readFieldRest(in, field);
  return fieldValue(field);
}

}  // namespace

void countRows(ByteSource& file, DataSet& data, std::string& lineText) {
  DataStream in(file);
  data.rowCount = 0;
  data.overLimit = 0;
  // The last line read while it still lies in the current block; it goes
  // into lineText before the stream may leave the block, and at the end.
  std::optional<std::string_view> pending;
  const auto settle = [&] {
    if (pending) lineText.assign(*pending);
    pending.reset();
  };
  for (;;) {
    if (pending) {
      const int next = in.byteInBlock();
      if (next <= 0 || next == CtrlZ) settle();
    }
    if (in.atEnd()) break;
    if (const std::optional<std::string_view> line = in.takeLineInBlock(MaxTextLength)) {
      pending = line;
    } else {
      pending.reset();
      readLine(in, lineText);
    }
    if (isBlankLine(pending ? *pending : std::string_view(lineText))) break;
    ++data.rowCount;
    if (data.rowCount == MaxRows + 1) {
      data.overLimit = 1;
      data.rowCount = MaxRows;
      break;
    }
  }
  settle();
}

void readValues(ByteSource& file, DataSet& data, PlotKind kind) {
  DataStream in(file);
  std::string field;
  const int count = data.rowCount;
  for (int i = 1; i <= count; ++i) {
    data.xColumn[i] = readNumber(in, field);
    if (plotKindInfo(kind).columnsPerRow > 1) data.yColumn[i] = readNumber(in, field);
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
  if (plotKindInfo(kind).axisCount > 1) state.rawY = scanRange(state.data.yColumn, state.data.rowCount);
}

}  // namespace hiscat

#include "data/loader.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/failure.hpp"
#include "base/number_parse.hpp"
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
  // The same for `lines` lines from firstLine on, the rest of each read
  // whole as `fields` fields that hold a number and nothing after it.
  void plainLinesRead(int firstLine, int lines, int fields) {
    for (int k = 0; k < fields; ++k) startField(firstLine);
    if (notes_ != nullptr) notes_->reading.numbersRead += lines * fields;
    if (lines == 1) return;
    closeLine();
    line_ = firstLine + lines - 1;
    fields_ = fields;
    if (notes_ != nullptr) {
      notes_->reading.line = line_;
      notes_->reading.field = fields;
    }
  }
  // The text of the field whose number failed.
  void fieldText(std::string_view text) {
    if (notes_ != nullptr) notes_->reading.text.assign(text);
  }
  void fieldRead(const NumberFindings& findings, std::string_view text) {
    if (notes_ == nullptr) return;
    // An empty field (a blank line's, one between two commas) is no number
    // the file holds, though it reads as 0.
    if (!text.empty()) ++notes_->reading.numbersRead;
    if (!findings.digits) {
      const bool header = line_ == 1 && notes_->headerLike;
      notes_->add({header ? DataNote::Kind::HeaderReadAsZero : DataNote::Kind::NoNumber, line_, 0, std::string(text)});
    } else if (findings.textAfter) {
      notes_->add({DataNote::Kind::TextAfterNumber, line_, 0, std::string(text)});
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
  NumberFindings findings;
  float value = 0.0f;
  // The field's text is kept for the report only when it is needed.
  try {
    value = parseFileNumber(text, &findings);
  } catch (const Failure&) {
    tally.fieldText(text);
    throw;
  }
  tally.fieldRead(findings, text);
  return value;
}

// The rows a run may keep, and whether running past them is an error: with
// every row asked for, it is more than a run can hold.
struct RowLimit {
  int rows;
  bool all;
};

RowLimit rowLimitOf(const ReadOptions& options) {
  if (options.rowLimit >= static_cast<std::size_t>(MostRowsHeld)) return {MostRowsHeld, true};
  return {static_cast<int>(options.rowLimit), false};
}

// A row past the limit: noted and not kept, or more than a run can hold.
void stopAtLimit(const RowLimit& limit, DataSet& data, int lineNumber, DataNotes* notes) {
  if (limit.all) raiseFailure(FailureNumber::OutOfMemory);
  data.overLimit = 1;
  if (notes != nullptr) notes->add({DataNote::Kind::RowsPastLimit, lineNumber, limit.rows});
}

// ---- Column mode ------------------------------------------------------------

constexpr char Quote = '"';

bool isBlankByte(char c) { return c == ' ' || c == '\t'; }
bool isMarkSeparator(char c) { return c == ',' || c == ';'; }

// The fields of one line, in order. Without a delimiter they are separated
// by a run of blanks and tabs, or by one comma or one semicolon with blanks
// around it, so "a,,b" holds an empty second field; blanks that start the
// line separate nothing, a comma or semicolon there ends an empty first
// field. With a delimiter every delimiter separates two fields. A field in
// double quotes loses them, a doubled quote inside standing for one, and a
// separator inside them separates nothing.
class LineFields {
 public:
  LineFields(std::string_view line, std::optional<char> delimiter) : line_(line), delimiter_(delimiter) {
    skipBlanks();
    more_ = position_ < line_.size();
  }

  // The next field, or nullopt past the last. The view lies in the line or
  // in scratch, and stays valid while both do.
  std::optional<std::string_view> next(std::string& scratch) {
    if (!more_) return std::nullopt;
    std::string_view field;
    if (position_ < line_.size() && line_[position_] == Quote) {
      field = quotedField(scratch);
    } else {
      const std::size_t start = position_;
      while (position_ < line_.size() && !breaks(line_[position_])) ++position_;
      field = line_.substr(start, position_ - start);
    }
    takeSeparator();
    return field;
  }

 private:
  bool breaks(char c) const { return delimiter_ ? c == *delimiter_ : isBlankByte(c) || isMarkSeparator(c); }
  bool blanksSeparate() const { return !delimiter_ || isBlankByte(*delimiter_); }
  void skipBlanks() {
    if (delimiter_ && isBlankByte(*delimiter_)) return;
    while (position_ < line_.size() && isBlankByte(line_[position_])) ++position_;
  }

  // From the opening quote to the closing one; what follows it up to the
  // separator is dropped.
  std::string_view quotedField(std::string& scratch) {
    const std::size_t start = ++position_;
    std::size_t close = line_.find(Quote, start);
    std::string_view field;
    if (close == std::string_view::npos || close + 1 >= line_.size() || line_[close + 1] != Quote) {
      field = line_.substr(start, (close == std::string_view::npos ? line_.size() : close) - start);
    } else {
      scratch.clear();
      for (close = start; close < line_.size(); ++close) {
        if (line_[close] == Quote) {
          if (close + 1 < line_.size() && line_[close + 1] == Quote) {
            ++close;
          } else {
            break;
          }
        }
        scratch += line_[close];
      }
      field = scratch;
    }
    position_ = close == std::string_view::npos ? line_.size() : close + 1;
    while (position_ < line_.size() && !breaks(line_[position_])) ++position_;
    return field;
  }

  // The separator after a field; whether a field follows it.
  void takeSeparator() {
    if (delimiter_) {
      more_ = position_ < line_.size();
      if (more_) ++position_;
      skipBlanks();
      return;
    }
    const std::size_t before = position_;
    skipBlanks();
    if (position_ < line_.size() && isMarkSeparator(line_[position_])) {
      ++position_;
      skipBlanks();
      more_ = true;
      return;
    }
    more_ = position_ < line_.size() && position_ != before && blanksSeparate();
  }

  std::string_view line_;
  std::optional<char> delimiter_;
  std::size_t position_ = 0;
  bool more_ = false;
};

// Field n of the line, counted from 1; nullopt when it has fewer.
std::optional<std::string_view> fieldOf(std::string_view line, int n, std::optional<char> delimiter,
                                        std::string& scratch) {
  LineFields fields(line, delimiter);
  std::optional<std::string_view> field;
  for (int k = 1; k <= n; ++k) {
    field = fields.next(scratch);
    if (!field) return std::nullopt;
  }
  return field;
}

// Whether any field of the line, cut by the default separators, holds a
// number: a line of none may be a header.
bool lineHoldsNumber(std::string_view line) {
  LineFields fields(line, std::nullopt);
  std::string scratch;
  while (const std::optional<std::string_view> field = fields.next(scratch)) {
    NumberFindings findings;
    try {
      parseNumber(*field, NumberRules::File, &findings);
    } catch (const Failure&) {
      return true;  // too large or of the wrong type, but a number
    }
    if (findings.digits) return true;
  }
  return false;
}

// The lines left out of the rows: one note for each reason, at the first
// line it met, that counts every line it left out.
class LeftOutLines {
 public:
  explicit LeftOutLines(DataNotes* notes) : notes_(notes) {}

  void noField(int line, int field) { leaveOut(noField_, {DataNote::Kind::NoField, line, field}); }
  void noNumber(int line, int field, std::string_view text) {
    leaveOut(noNumber_, {DataNote::Kind::FieldWithoutNumber, line, field, std::string(text)});
  }

 private:
  struct Reason {
    int lines = 0;
    std::size_t kept = 0;  // the note's place in notes.kept, + 1; 0 when not kept
  };

  void leaveOut(Reason& reason, DataNote note) {
    if (notes_ == nullptr) return;
    ++reason.lines;
    if (reason.lines == 1) {
      note.lines = 1;
      const std::size_t before = notes_->kept.size();
      notes_->add(std::move(note));
      if (notes_->kept.size() > before) reason.kept = notes_->kept.size();
    } else if (reason.kept > 0) {
      notes_->kept[reason.kept - 1].lines = reason.lines;
    }
  }

  DataNotes* notes_;
  Reason noField_;
  Reason noNumber_;
};

// One field's number; nullopt when the field holds none. Notes text after it.
std::optional<float> columnValue(std::string_view text, int field, DataNotes* notes, NumberFindings& findings) {
  if (notes != nullptr) {
    notes->reading.countingPass = false;
    notes->reading.field = field;
    notes->reading.text.assign(text);
  }
  findings = NumberFindings{};
  const std::optional<float> value = parseNumber(text, NumberRules::File, &findings);
  if (!value) raiseFailure(FailureNumber::TypeMismatch);
  if (!findings.digits) return std::nullopt;
  return value;
}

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

// With -H the first line is no row: it is read past, and given back so that
// a file of the header alone still has its line. A note made meanwhile names it.
std::optional<std::string_view> skipHeader(DataReader& in, const ReadOptions& options, DataNotes* notes) {
  if (!options.header || in.atEnd()) return std::nullopt;
  if (notes != nullptr) notes->reading.line = in.line();
  return in.nextLine();
}

}  // namespace

void countRows(ByteSource& file, DataSet& data, std::string& lineText, DataNotes* notes, const ReadOptions& options) {
  DataReader in(file);
  data.rowCount = 0;
  data.overLimit = 0;
  const RowLimit limit = rowLimitOf(options);
  std::optional<std::string_view> line;
  if (notes != nullptr) notes->reading = ReadPlace{.countingPass = true};
  line = skipHeader(in, options, notes);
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
    if (lineNumber == 1 && notes != nullptr) notes->headerLike = !lineHoldsNumber(*line);
    if (data.rowCount == limit.rows) {
      stopAtLimit(limit, data, lineNumber, notes);
      break;
    }
    ++data.rowCount;
    // Most rows need no look of their own; the first line was looked at above.
    while (data.rowCount < limit.rows && in.nextPlainRow()) ++data.rowCount;
  }
  if (line) lineText.assign(*line);
}

void readValues(ByteSource& file, DataSet& data, PlotKind kind, DataNotes* notes, const ReadOptions& options) {
  DataReader in(file);
  FieldTally tally(notes, plotKindInfo(kind).columnsPerRow);
  const int count = data.rowCount;
  const bool pairs = plotKindInfo(kind).columnsPerRow > 1;
  data.xColumn.grow(count);
  if (pairs) data.yColumn.grow(count);
  if (notes != nullptr) notes->reading = ReadPlace{};
  skipHeader(in, options, nullptr);
  int row = 1;
  while (row <= count) {
    // Rows that are the rest of a line of plain numbers, the common file,
    // are taken a line at a time: the line's fields are the row's.
    const int firstLine = in.line();
    const int firstRow = row;
    float x = 0.0f;
    float y = 0.0f;
    if (pairs) {
      for (; row <= count && in.nextPlainPair(x, y); ++row) {
        data.xColumn[row] = x;
        data.yColumn[row] = y;
      }
    } else {
      for (; row <= count && in.nextPlainNumber(x); ++row) data.xColumn[row] = x;
    }
    if (row != firstRow) tally.plainLinesRead(firstLine, row - firstRow, pairs ? 2 : 1);
    if (row > count) break;
    data.xColumn[row] = readNumber(in, tally);
    if (pairs) data.yColumn[row] = readNumber(in, tally);
    ++row;
  }
  tally.finish(in, count);
  if (notes != nullptr) withdrawUnreadRowsNote(*notes, tally.lastLine());
}

void readColumns(ByteSource& file, DataSet& data, std::string& lineText, PlotKind kind, const ReadOptions& options,
                 DataNotes* notes) {
  DataReader in(file);
  data.rowCount = 0;
  data.overLimit = 0;
  const bool pairs = plotKindInfo(kind).columnsPerRow > 1;
  const RowLimit limit = rowLimitOf(options);
  LeftOutLines leftOut(notes);
  std::string xScratch;
  std::string yScratch;
  std::optional<std::string_view> line;
  if (notes != nullptr) notes->reading = ReadPlace{.countingPass = true};
  line = skipHeader(in, options, notes);
  for (int lineNumber = in.line(); !in.atEnd(); lineNumber = in.line()) {
    if (notes != nullptr) {
      notes->reading.countingPass = true;
      notes->reading.line = lineNumber;
      notes->reading.field = 0;
      notes->reading.text.clear();
    }
    line = in.nextLine();
    if (DataReader::isBlankLine(*line)) {
      lineText.assign(*line);
      line.reset();
      if (notes != nullptr) {
        if (const std::optional<int> next = in.lineOfNextRow()) {
          notes->add({DataNote::Kind::RowsAfterBlankLine, *next, lineNumber});
        }
      }
      break;
    }
    // A first line of no number at all is left out as a header would be.
    if (lineNumber == 1 && !lineHoldsNumber(*line)) {
      if (notes != nullptr) notes->add({DataNote::Kind::HeaderLeftOut, 1, 0, std::string(*line)});
      continue;
    }
    std::string_view texts[2];
    float values[2] = {0.0f, 0.0f};
    NumberFindings found[2];
    const int fields[2] = {options.xField, options.yField};
    bool keep = true;
    for (int k = 0; keep && k < (pairs ? 2 : 1); ++k) {
      std::string& scratch = k == 0 ? xScratch : yScratch;
      const std::optional<std::string_view> text = fieldOf(*line, fields[k], options.delimiter, scratch);
      if (!text) {
        leftOut.noField(lineNumber, fields[k]);
        keep = false;
      } else if (const std::optional<float> value = columnValue(*text, fields[k], notes, found[k])) {
        texts[k] = *text;
        values[k] = *value;
      } else {
        leftOut.noNumber(lineNumber, fields[k], *text);
        keep = false;
      }
    }
    if (!keep) continue;
    if (data.rowCount == limit.rows) {
      stopAtLimit(limit, data, lineNumber, notes);
      break;
    }
    const int row = ++data.rowCount;
    data.xColumn.grow(row);
    data.xColumn[row] = values[0];
    if (pairs) {
      data.yColumn.grow(row);
      data.yColumn[row] = values[1];
    }
    for (int k = 0; notes != nullptr && k < (pairs ? 2 : 1); ++k) {
      if (found[k].textAfter) notes->add({DataNote::Kind::TextAfterNumber, lineNumber, 0, std::string(texts[k])});
    }
  }
  if (line) lineText.assign(*line);
}

void loadData(RunState& state, PlotKind kind, FileOpener& files) {
  state.dataNotes = DataNotes{};
  const ReadOptions& options = state.reading;
  if (options.byColumns()) {
    checkColumnsFit(options, kind);
    const std::unique_ptr<ByteSource> file = files.open(state.fileName);
    readColumns(*file, state.data, state.lineText, kind, options, &state.dataNotes);
  } else {
    // Each pass has the file open only while it reads.
    {
      const std::unique_ptr<ByteSource> file = files.open(state.fileName);
      countRows(*file, state.data, state.lineText, &state.dataNotes, options);
    }
    {
      const std::unique_ptr<ByteSource> file = files.open(state.fileName);
      readValues(*file, state.data, kind, &state.dataNotes, options);
    }
  }
  state.rawX = scanRange(state.data.xColumn, state.data.rowCount);
  if (plotKindInfo(kind).axisCount > 1) state.rawY = scanRange(state.data.yColumn, state.data.rowCount);
}

}  // namespace hiscat

#include "data/passes.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.hpp"
#include "base/limits.hpp"
#include "base/number_parse.hpp"
#include "data/decimal_comma.hpp"
#include "data/table_records.hpp"
#include "data/time_fields.hpp"

namespace hiscat {

namespace {

// ---- What the passes share --------------------------------------------------

// With -H the first line is no row: it is passed over, however long.
void skipHeader(Tokenizer& in, const ReadOptions& options, NoteRecorder& notes, ReadPlace& place) {
  if (!options.header || in.atEnd()) return;
  place.line = in.line();
  in.skipLine();
  notes.headerRead();
}

// A blank line ends the rows: its text is kept, then a look on finds where
// rows follow it, for the note that they were not read. Past the longest
// look, the rows are noted from where it stopped.
void stopAtBlankLine(Tokenizer& in, std::string_view line, int lineNumber, std::string& lineText, NoteRecorder& notes) {
  // Kept before looking on, which may leave the block the line is in.
  lineText.assign(line);
  if (!notes.wanted()) return;
  if (const std::optional<int> next = in.lineOfNextRow()) {
    notes.rowsUnread({DataNote::Kind::RowsAfterBlankLine, *next, lineNumber});
  } else if (!in.atEnd()) {
    notes.rowsUnread({DataNote::Kind::RowsAfterBlankLine, in.line(), lineNumber});
  }
}

std::string withGroups(long long count) {
  std::string digits = std::to_string(count);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

// A row past the limit: noted and not kept, or more than the run can hold.
void stopAtLimit(const RowLimit& limit, DataSet& data, int lineNumber, NoteRecorder& notes) {
  if (limit.past != RowLimit::Past::Noted) raiseRowsFill(limit, limit.past, limit.rows);
  data.overLimit = 1;
  notes.rowsUnread({DataNote::Kind::RowsPastLimit, lineNumber, limit.rows});
}

// ---- The value pass's fields ------------------------------------------------

// The fields of the line the value pass stands on, counted for the note on
// a line whose count is not a row's.
class LineCount {
 public:
  LineCount(NoteRecorder& notes, int fieldsPerRow) : notes_(notes), place_(notes.place()), perRow_(fieldsPerRow) {}

  // Before each field, with the line it starts on.
  void startField(int line) {
    if (line != line_) {
      closeLine();
      line_ = line;
      fields_ = 0;
    }
    ++fields_;
    place_.line = line_;
    place_.field = fields_;
    place_.text.clear();
  }
  // The same for `lines` lines from firstLine on, each read whole as a row
  // of plain numbers.
  void plainLinesRead(int firstLine, int lines) {
    for (int k = 0; k < perRow_; ++k) startField(firstLine);
    place_.numbersRead += lines * perRow_;
    if (lines == 1) return;
    closeLine();
    line_ = firstLine + lines - 1;
    fields_ = perRow_;
    place_.line = line_;
    place_.field = perRow_;
  }
  // After the last field: the last line was read whole if the reader has
  // left it; otherwise it is noted only when more fields follow on it. A
  // counted row that no field came from is noted as not read.
  void finish(Tokenizer& in, int rowCount) {
    if (!notes_.wanted() || line_ == 0) return;
    notes_.valuesReadTo(line_);
    int firstUnread = line_ + 1;
    if (in.line() != line_) {
      closeLine();
      firstUnread = in.line();
    } else if (in.moreOnLine()) {
      notes_.add({DataNote::Kind::FieldsLeftOnLine, line_, fields_});
    }
    // The rows are the lines from the first on.
    if (firstUnread <= rowCount) notes_.add({DataNote::Kind::RowsNotReached, firstUnread, rowCount});
  }
  int line() const { return line_; }

 private:
  void closeLine() {
    if (line_ != 0 && fields_ != perRow_) notes_.add({DataNote::Kind::FieldsOnLine, line_, fields_});
  }

  NoteRecorder& notes_;
  ReadPlace& place_;
  int perRow_;
  int line_ = 0;
  int fields_ = 0;
};

// After a field's text: the separator that ends it. A blank takes further
// blanks along, then one comma or one line end.
void takeFieldEnd(Tokenizer& in) {
  Token::Kind next = in.nextKind();
  if (next == Token::Kind::Blank) {
    in.next();
    next = in.nextKind();
  }
  if (next == Token::Kind::Separator || next == Token::Kind::LineEnd) in.next();
}

// The next field's number. Blanks before a field are skipped; a comma or a
// line end straight after them ends an empty field, read as 0. Finding the
// end of data there is reading past the end of the file.
float readField(Tokenizer& in, LineCount& fields, NoteRecorder& notes, ExactValues* exact = nullptr, int k = 0) {
  fields.startField(in.line());
  ReadPlace& place = notes.place();
  // Most fields lie plainly in the block with their separator.
  if (std::string_view plain; in.nextPlainField(plain)) {
    NumberFindings findings;
    float value = 0.0f;
    try {
      value = parseFileNumber(plain, &findings);
    } catch (const Failure&) {
      place.text.assign(plain);
      throw;
    }
    ++place.numbersRead;
    notes.fieldRead(fields.line(), findings, plain);
    if (exact != nullptr) exact->see(k, plain);
    return value;
  }
  Token token = in.next();
  if (token.kind == Token::Kind::Blank) token = in.next();
  if (token.kind == Token::Kind::End) raiseFailure(FailureNumber::InputPastEndOfFile);
  // An empty field is an empty text that stands somewhere: the number
  // rules take a view of no bytes at all for a plain 0.
  static constexpr std::string_view Empty = "";
  const std::string_view text = token.kind == Token::Kind::Text ? token.text : Empty;
  NumberFindings findings;
  float value = 0.0f;
  // The field's text is kept for the report only when it is needed.
  try {
    value = parseFileNumber(text, &findings);
  } catch (const Failure&) {
    place.text.assign(text);
    // The field is read to its end, separator and all, before its number
    // fails: a read that fails meanwhile is the failure.
    if (token.kind == Token::Kind::Text) takeFieldEnd(in);
    throw;
  }
  // An empty field (a blank line's, one between two commas) is no number
  // the file holds, though it reads as 0.
  if (!text.empty()) ++place.numbersRead;
  notes.fieldRead(fields.line(), findings, text);
  if (exact != nullptr) exact->see(k, text);
  if (token.kind == Token::Kind::Text) takeFieldEnd(in);
  return value;
}

// The count in the row's field of weights; nullopt, and the line left out,
// where there is none.
std::optional<std::int64_t> countOf(const ColumnFields& fields, int field, int lineNumber, NoteRecorder& notes) {
  const std::optional<std::string_view> text = fields.field(field);
  if (!text) {
    notes.lineLeftOut(DataNote::Kind::NoField, lineNumber, field);
    return std::nullopt;
  }
  const std::optional<std::int64_t> count = parseCount(*text);
  if (!count) notes.lineLeftOut(DataNote::Kind::FieldWithoutCount, lineNumber, field, *text);
  return count;
}

// The row's count, kept and added to the sum, which must fit.
void addWeight(DataSet& data, int row, std::int64_t weight) {
  constexpr std::int64_t Most = std::numeric_limits<std::int64_t>::max();
  if (weight > Most - data.weightTotal) {
    raiseFailure(FailureNumber::Overflow, "the counts of --weights add up to more than " + withGroups(Most));
  }
  data.weights.grow(row);
  data.weights[row] = weight;
  data.weightTotal += weight;
}

// The stream's fields for rows with a time axis, one held back: a date is
// read with the field after it on its line when that is a time of day, and
// that field is otherwise the next one.
class TimedFields {
 public:
  explicit TimedFields(Tokenizer& in) : in_(in) {}
  int line() const { return held_ ? heldLine_ : in_.line(); }
  // The next field's text, its end taken; valid until the next call.
  std::string_view next() {
    if (held_) {
      held_ = false;
      current_.swap(heldText_);
      return current_;
    }
    // Most fields lie plainly in the block with their separator.
    if (std::string_view plain; in_.nextPlainField(plain)) return plain;
    Token token = in_.next();
    if (token.kind == Token::Kind::Blank) token = in_.next();
    if (token.kind == Token::Kind::End) raiseFailure(FailureNumber::InputPastEndOfFile);
    if (token.kind != Token::Kind::Text) return {};
    takeFieldEnd(in_);
    return token.text;
  }
  std::string_view nextTime() {
    const int line = this->line();
    const std::string_view text = next();
    if (!isDateAlone(text) || in_.line() != line || in_.nextKind() != Token::Kind::Text) return text;
    if (text.data() != current_.data()) current_.assign(text);
    const std::string_view after = next();
    if (startsTimeOfDay(after)) {
      current_ += 'T';
      current_ += after;
    } else {
      heldText_.assign(after);
      heldLine_ = line;
      held_ = true;
    }
    return current_;
  }

 private:
  Tokenizer& in_;
  std::string current_;
  std::string heldText_;
  int heldLine_ = 0;
  bool held_ = false;
};

// The value pass's rows with a time axis: a row whose time field holds no
// time is left out, noted once with the rows left out so.
void readTimedRows(Tokenizer& in, DataSet& data, bool pairs, TimeColumns& times, LineCount& fields, NoteRecorder& notes,
                   ExactValues* exact) {
  TimedFields texts(in);
  ReadPlace& place = notes.place();
  int kept = 0;
  for (int slot = 1; slot <= data.rowCount; ++slot) {
    float values[2] = {0.0f, 0.0f};
    std::optional<TimePoint> points[2];
    bool keep = true;
    for (int k = 0; k < (pairs ? 2 : 1); ++k) {
      const int line = texts.line();
      fields.startField(line);
      if (!times[k].on()) {
        const std::string_view text = texts.next();
        NumberFindings findings;
        try {
          values[k] = parseFileNumber(text, &findings);
        } catch (const Failure&) {
          place.text.assign(text);
          throw;
        }
        if (!text.empty()) ++place.numbersRead;
        notes.fieldRead(line, findings, text);
        if (exact != nullptr) exact->see(k, text);
        continue;
      }
      const std::string_view text = texts.nextTime();
      points[k] = times[k].parse(text);
      if (!points[k]) {
        if (keep) notes.lineLeftOut(DataNote::Kind::FieldNotTime, line, 0, text);
        keep = false;
      } else {
        ++place.numbersRead;
      }
    }
    if (!keep) continue;
    ++kept;
    for (int k = 0; k < (pairs ? 2 : 1); ++k) {
      if (points[k]) values[k] = times[k].keep(*points[k]);
    }
    data.xColumn[kept] = values[0];
    if (pairs) data.yColumn[kept] = values[1];
  }
  data.rowCount = kept;
  times.finish(data);
}

}  // namespace

void raiseRowsFill(const RowLimit& limit, RowLimit::Past past, int rows) {
  if (past == RowLimit::Past::RowCap) {
    raiseFailure(FailureNumber::OutOfMemory,
                 "more rows than the " + withGroups(rows) + " a run can hold; -n N reads fewer");
  }
  raiseFailure(FailureNumber::OutOfMemory, withGroups(rows) + " rows read fill the memory a run may use (" +
                                               withGroups(static_cast<long long>(limit.memory >> 20)) +
                                               " MB); -n N reads fewer");
}

bool lineHoldsNumber(std::string_view line, std::optional<char> delimiter, bool commaSeparates) {
  ColumnFields fields;
  fields.cut(line, delimiter, static_cast<int>(line.size()) + 1, commaSeparates);
  for (int k = 1; k <= fields.count(); ++k) {
    NumberFindings findings;
    try {
      parseFileNumber(*fields.field(k), &findings);
    } catch (const Failure&) {
      return true;  // too large or of the wrong type, but a number
    }
    if (findings.digits) return true;
  }
  return false;
}

RowLimit rowLimitOf(const ReadOptions& options, PlotKind kind) {
  const std::size_t rowBytes = sizeof(float) * static_cast<std::size_t>(plotKindInfo(kind).columnsPerRow) +
                               (options.weighted() ? sizeof(std::int64_t) : 0);
  const std::size_t budgetRows = options.memoryBudget / rowBytes;
  RowLimit limit{MostRowsHeld, RowLimit::Past::RowCap, options.memoryBudget};
  if (options.rowLimit < static_cast<std::size_t>(MostRowsHeld)) {
    limit = {static_cast<int>(options.rowLimit), RowLimit::Past::Noted, options.memoryBudget};
  }
  limit.rowBytes = rowBytes;
  if (budgetRows < static_cast<std::size_t>(limit.rows)) {
    limit.rows = static_cast<int>(budgetRows);
    limit.past = RowLimit::Past::Memory;
  }
  return limit;
}

RowCounter::RowCounter(Tokenizer& in, DataSet& data, std::string& lineText, NoteRecorder& notes,
                       const ReadOptions& options, const RowLimit& limit)
    : in_(in), data_(data), lineText_(lineText), notes_(notes), options_(options), limit_(limit) {}

int RowCounter::countTo(int rows) {
  try {
    while (!done_ && (!started_ || data_.rowCount < rows)) step();
  } catch (...) {
    // The failure says where the counting stood, and it counts no more.
    notes_.place() = place_;
    done_ = true;
    throw;
  }
  return data_.rowCount;
}

void RowCounter::step() {
  if (!started_) {
    started_ = true;
    data_.rowCount = 0;
    data_.overLimit = 0;
    place_ = ReadPlace{.countingPass = true};
    skipHeader(in_, options_, notes_, place_);
    return;
  }
  const int lineNumber = in_.line();
  place_.line = lineNumber;
  const Token line = in_.nextLine();
  done_ = true;
  if (line.kind == Token::Kind::End) {
    // The last line read stays valid past the look that found the end.
    lineText_.assign(last_);
    return;
  }
  last_ = line.text;
  if (isBlankLine(line.text)) return stopAtBlankLine(in_, line.text, lineNumber, lineText_, notes_);
  if (lineNumber == 1 && notes_.wanted() && !lineHoldsNumber(line.text, std::nullopt)) {
    notes_.firstLineHoldsNoNumber();
  }
  if (data_.rowCount == limit_.rows) {
    lineText_.assign(line.text);
    return stopAtLimit(limit_, data_, lineNumber, notes_);
  }
  done_ = false;
  ++data_.rowCount;
  // Most rows need no look of their own; the first line was looked at above.
  while (data_.rowCount < limit_.rows && in_.nextPlainLine()) ++data_.rowCount;
}

void countRows(Tokenizer& in, DataSet& data, std::string& lineText, NoteRecorder& notes, const ReadOptions& options,
               const RowLimit& limit) {
  RowCounter counter(in, data, lineText, notes, options, limit);
  counter.countTo(std::numeric_limits<int>::max());
  notes.place() = counter.place();
}

namespace {

// Whether an axis's newest value is still its first one (it is looked at
// after every row while that holds).
bool stillAlike(const DataSet& data, bool pairs, int last) {
  const auto alike = [&](const auto& column) { return column[last] == column[1]; };
  return alike(data.xColumn) || (pairs && alike(data.yColumn));
}

}  // namespace

void readValues(Tokenizer& in, DataSet& data, PlotKind kind, NoteRecorder& notes, const ReadOptions& options,
                RowCounter* counter, ExactValues* exact) {
  const bool pairs = plotKindInfo(kind).columnsPerRow > 1;
  // The rows known so far, and at least `row` of them where there are.
  const auto rowsTo = [&](int row) {
    const int known = counter != nullptr ? counter->countTo(row) : data.rowCount;
    data.xColumn.grow(known);
    if (pairs) data.yColumn.grow(known);
    return known;
  };
  int count = rowsTo(1);
  LineCount fields(notes, plotKindInfo(kind).columnsPerRow);
  notes.place() = ReadPlace{};
  if (options.header && !in.atEnd()) in.skipLine();
  TimeColumns times(options, kind);
  if (times.any()) {
    // A time axis takes its rows all at once: every row is counted first.
    count = rowsTo(std::numeric_limits<int>::max());
    readTimedRows(in, data, pairs, times, fields, notes, exact);
    fields.finish(in, count);
    return;
  }
  // A source read once cannot be read again to tell values that round
  // alike: while every value of an axis is its first one's, each is read by
  // its text too.
  ExactValues onePass;
  const bool readOnce = counter != nullptr && exact == nullptr;
  if (readOnce) exact = &onePass;
  int row = 1;
  while (row <= count) {
    if (readOnce && exact != nullptr && row > 1 && !stillAlike(data, pairs, row - 1)) exact = nullptr;
    // Rows that are the rest of a line of plain numbers, the common file,
    // are taken a line at a time: the line's fields are the row's.
    const int firstLine = in.line();
    const int firstRow = row;
    float x = 0.0f;
    float y = 0.0f;
    if (exact != nullptr) {
      // Every value by its text.
    } else if (pairs) {
      for (; row <= count && in.nextPlainPair(x, y); ++row) {
        data.xColumn[row] = x;
        data.yColumn[row] = y;
      }
    } else {
      for (; row <= count && in.nextPlainNumber(x); ++row) data.xColumn[row] = x;
    }
    if (row != firstRow) fields.plainLinesRead(firstLine, row - firstRow);
    if (row > count) {
      count = rowsTo(row);
      continue;
    }
    data.xColumn[row] = readField(in, fields, notes, exact, 0);
    if (pairs) data.yColumn[row] = readField(in, fields, notes, exact, 1);
    ++row;
    if (row > count) count = rowsTo(row);
  }
  fields.finish(in, count);
  if (readOnce) {
    for (int k = 0; k < 2; ++k) data.roundedAlike[static_cast<std::size_t>(k)] = onePass.differ(k);
  }
}

void readColumns(Tokenizer& in, DataSet& data, std::string& lineText, PlotKind kind, const ReadOptions& options,
                 NoteRecorder& notes, const RowLimit& limit) {
  data.rowCount = 0;
  data.overLimit = 0;
  data.weighted = options.weighted();
  data.weightTotal = 0;
  const bool pairs = plotKindInfo(kind).columnsPerRow > 1;
  const int wanted[2] = {options.xField, pairs ? options.yField : 0};
  const int reads = pairs && options.yField != options.xField ? 2 : 1;
  ColumnFields fields;
  TimeColumns times(options, kind);
  std::string timeScratch[2];
  // Whether values that round alike differ in the file, for the words of
  // a range of 0: a table is read once.
  ExactValues seen;
  const auto finish = [&] {
    times.finish(data);
    for (int k = 0; k < 2; ++k) data.roundedAlike[static_cast<std::size_t>(k)] = seen.differ(k);
    if (reads == 1 && pairs) data.roundedAlike[1] = data.roundedAlike[0];
  };
  std::string decimalScratch[2];
  ReadPlace& place = notes.place();
  place = ReadPlace{.countingPass = true};
  skipHeader(in, options, notes, place);
  TableRecords records(in, options, place);
  std::string_view last;
  for (;;) {
    place.countingPass = true;
    place.field = 0;
    place.text.clear();
    const TableRecords::Record line = records.next();
    if (line.end) break;
    const int lineNumber = line.line;
    place.line = lineNumber;
    const std::optional<char> delimiter = records.delimiter();
    last = line.text;
    if (line.quoteLeftOpen) notes.lineLeftOut(DataNote::Kind::QuoteNotClosed, lineNumber, 0);
    if (isBlankLine(line.text)) {
      stopAtBlankLine(in, line.text, lineNumber, lineText, notes);
      return finish();
    }
    // A first line of no number at all is left out as a header would be.
    if (lineNumber == 1 && !lineHoldsNumber(line.text, delimiter, records.commaSeparates())) {
      notes.add({DataNote::Kind::HeaderLeftOut, 1, 0, std::string(line.text)});
      continue;
    }
    // A record with a quote is cut whole, for the note on text after one.
    const bool quoted = line.text.find('"') != std::string_view::npos;
    fields.cut(line.text, delimiter,
               quoted ? static_cast<int>(line.text.size()) + 1 : std::max({wanted[0], wanted[1], options.weightField}),
               records.commaSeparates());
    if (fields.textAfterQuote()) notes.lineLeftOut(DataNote::Kind::TextAfterQuote, lineNumber, 0);
    std::int64_t weight = 1;
    if (options.weighted()) {
      const std::optional<std::int64_t> count = countOf(fields, options.weightField, lineNumber, notes);
      // A row of count 0 counts nothing: it is no row.
      if (!count || *count == 0) continue;
      weight = *count;
    }
    float values[2] = {0.0f, 0.0f};
    NumberFindings found[2];
    std::optional<TimePoint> points[2];
    bool keep = true;
    for (int k = 0; keep && k < reads; ++k) {
      const std::optional<std::string_view> text = fields.field(wanted[k]);
      if (!text) {
        notes.lineLeftOut(DataNote::Kind::NoField, lineNumber, wanted[k]);
        keep = false;
        continue;
      }
      if (times[k].on()) {
        const std::string_view time = timeFieldOf(fields, line.text, wanted[k], delimiter, timeScratch[k]);
        points[k] = times[k].parse(time);
        if (!points[k]) notes.lineLeftOut(DataNote::Kind::FieldNotTime, lineNumber, 0, time);
        keep = points[k].has_value();
        continue;
      }
      place.countingPass = false;
      place.field = wanted[k];
      place.text.assign(*text);
      const std::string_view number = records.commaSeparates() ? *text : withDecimalPoint(*text, decimalScratch[k]);
      values[k] = parseFileNumber(number, &found[k]);
      if (!found[k].digits) {
        notes.lineLeftOut(DataNote::Kind::FieldWithoutNumber, lineNumber, wanted[k], *text);
        keep = false;
      }
    }
    if (!keep) continue;
    if (data.rowCount == limit.rows) {
      lineText.assign(line.text);
      stopAtLimit(limit, data, lineNumber, notes);
      return finish();
    }
    const int row = ++data.rowCount;
    for (int k = 0; k < reads; ++k) {
      if (points[k]) values[k] = times[k].keep(*points[k]);
    }
    data.xColumn.grow(row);
    data.xColumn[row] = values[0];
    if (pairs) {
      data.yColumn.grow(row);
      data.yColumn[row] = reads == 2 ? values[1] : values[0];
    }
    if (options.weighted()) addWeight(data, row, weight);
    for (int k = 0; k < reads; ++k) {
      if (!points[k]) seen.see(k, values[k], *fields.field(wanted[k]));
    }
    for (int k = 0; k < reads; ++k) {
      if (found[k].textAfter) notes.fieldRead(lineNumber, found[k], *fields.field(wanted[k]));
    }
  }
  lineText.assign(last);
  finish();
}

}  // namespace hiscat

/*
 * Builds the sentences a run leaves on standard error out of its RunState. failureLine picks the
 * wording by the stage the run had reached, while dataNoteLines turns the loader's kept notes into
 * lines through noteWords. Both share the small helpers at the top for counts, quotes, line places
 * and bracketed messages. The state is only read here, so state.step must still hold the stage,
 * axis and row of the moment the run failed.
 */
#include "flow/run_report.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "base/limits.hpp"
#include "base/number_format.hpp"
#include "base/time_text.hpp"

namespace hiscat {

namespace {

// In bytes, not characters; the ellipsis comes on top of it.
constexpr std::size_t LongestQuote = 40;

// A count with its noun: "1 row", "3 rows".
std::string counted(long count, std::string_view noun) {
  // Only 1 is singular, so an empty count reads "0 rows". The noun must take a plain s in the
  // plural.
  std::string text = std::to_string(count) + ' ' + std::string(noun);
  if (count != 1) text += 's';
  return text;
}

// Words for 0 to 3; any other value, negative ones included, gives "more", so the index stays
// inside the array.
std::string_view numberWord(int n) {
  constexpr std::array<std::string_view, 4> Words{"no", "one", "two", "three"};
  return n >= 0 && n < static_cast<int>(Words.size()) ? Words[static_cast<std::size_t>(n)] : "more";
}

// A text from the file as it is shown: at most LongestQuote bytes.
std::string shortened(std::string_view text) {
  // A text of exactly 40 bytes passes uncut; one of 41 loses its last byte and gains the ellipsis.
  if (text.size() <= LongestQuote) return std::string(text);
  return std::string(text.substr(0, LongestQuote)) + "…";
}
std::string quoted(std::string_view text) {
  std::string words(1, '"');
  words += shortened(text);
  words += '"';
  return words;
}

// Starts with a blank so that callers can append it straight to their last word.
std::string bracketed(FailureNumber number) { return " (" + std::string(failureMessage(number)) + ")"; }

// Lines count from 1, and 0 or less stands for an unknown line. That gives an empty text, so
// callers put the place in front without testing it.
std::string linePlace(int line) { return line > 0 ? "line " + std::to_string(line) + ": " : std::string(); }

// What reading the data could not do.
std::string loadingWords(FailureNumber number, std::string_view detail, const RunState& state, PlotKind kind) {
  const ReadPlace& reading = state.dataNotes.reading;
  const std::string place = linePlace(reading.line);
  // Left empty during the counting pass, which sends the cases below to their general wording
  // instead of quoting a text.
  const std::string field = reading.countingPass ? std::string() : shortened(reading.text);
  switch (number) {
    case FailureNumber::FileNotFound:
      // The system's words stand alone.
      if (!detail.empty()) return std::string(detail);
      return "cannot be opened" + bracketed(number);
    // With two columns a row, 3 rows and 5 numbers read, this says that the plot reads two a row
    // and the file holds 5 numbers for 3 rows.
    case FailureNumber::InputPastEndOfFile: {
      const PlotKindInfo& info = plotKindInfo(kind);
      const int rows = state.data.rowCount;
      return "the numbers ran out: a " + std::string(info.name) + " reads " +
             std::string(numberWord(info.columnsPerRow)) + " a row, and the file holds " +
             counted(reading.numbersRead, "number") + " for " + counted(rows, "row") + bracketed(number);
    }
    // The most exact wording wins: the reader's own detail, then the offending field, then a
    // general phrase.
    case FailureNumber::Overflow:
      if (!detail.empty()) return place + std::string(detail) + bracketed(number);
      if (field.empty()) {
        return place + "a number in the file is too large for single precision" + bracketed(number);
      }
      return place + field + " is too large for single precision" + bracketed(number);
    case FailureNumber::TypeMismatch:
      return place + (field.empty() ? std::string("a number in the file") : field) +
             " does not fit the type its suffix names" + bracketed(number);
    // Without a line number it is not known whether a line or a field was too long, so the words
    // name both. With one, the counting pass means the whole line and the later reading a field.
    case FailureNumber::StringTooLong: {
      const std::string longer = " is longer than " + std::to_string(MaxTextLength) + " bytes" + bracketed(number);
      if (reading.line > 0) return place + (reading.countingPass ? "the line" : "a field") + longer;
      return "a line or a field" + longer;
    }
    default:
      if (!detail.empty()) return std::string(detail) + bracketed(number);
      return "reading the data failed" + bracketed(number);
  }
}

// What the plot could not draw: for these data, a range of no width.
std::string plottingWords(FailureNumber number, const RunState& state, PlotKind kind) {
  const PlotKindInfo& info = plotKindInfo(kind);
  const int rows = state.data.rowCount;
  // The fallback, used both for failures that are not traced to the data and when no axis turns
  // out to be flat.
  std::string failed = "drawing the " + std::string(info.name) + " failed" + bracketed(number);
  if (number != FailureNumber::Overflow && number != FailureNumber::DivisionByZero) return failed;
  // Settled before the ranges are looked at, since without rows there are no values to compare.
  // Reading by columns is asked first, so a file with a header read that way still gets the
  // wording about columns.
  if (rows == 0) {
    if (state.reading.byColumns()) {
      return "no rows to draw: no line before the first blank one holds a number in the columns asked for" +
             bracketed(number);
    }
    if (state.dataNotes.headerRead) {
      return "no rows to draw: the file holds nothing after its header, or the line after it is blank" +
             bracketed(number);
    }
    return "no rows to draw: the file is empty or its first line is blank" + bracketed(number);
  }
  // The first axis whose smallest and largest plotted values are equal explains the failure; a
  // second flat axis is not mentioned.
  for (const Axis axis : axesOf(kind)) {
    const ValueRange& range = plottedRange(state, axis);
    if (range.min != range.max) continue;
    const char letter = axisLetter(axis);
    // The axis letter is named only where the plot has more than one axis to confuse.
    const std::string needs = ": a " + std::string(info.name) + " needs " +
                              (info.axisCount > 1 ? std::string(1, letter) + " values" : std::string("values")) +
                              " that differ" + bracketed(number);
    // One row makes the range flat whatever its value, so the value is not quoted.
    if (rows == 1) return "the file holds one row" + needs;
    const std::string all = "all " + std::to_string(rows) + ' ' + letter;
    // Must come before the plain values: a time axis holds seconds after its earliest time, which
    // would mean nothing to the reader.
    if (const std::optional<TimeRange>& times = timeRangeOf(state.data, axis)) {
      return all + " times are " + formatTime(times->earliest, TimeDetail::Millisecond) + needs;
    }
    // Rounding is blamed only for untransformed values. For example, 1700000000 and 1700000001
    // become the same single and, being at least 1E+08, bring the hint at -T; 16777216 and
    // 16777217 also meet but get the usual ending.
    const std::string& applied = appliedTransform(state.step, axis);
    if (applied.empty() && state.data.roundedAlike[axisIndex(axis)]) {
      // Values that differ in the file and meet in a single's 7 digits; as
      // large as seconds or milliseconds since 1970, they may be times.
      const bool timeLike = std::fabs(range.min) >= 1E+08f;
      return all + " values round to " + formatSingleBare(range.min) + " in 7 digits" +
             (timeLike ? ": try -T " + std::string(1, letter) + " for times" + bracketed(number) : needs);
    }
    // The value is the plotted one, so after a transform the transform's label is added to tell it
    // from the file's value.
    return all + " values are " + formatSingleBare(range.min) +
           (applied.empty() ? std::string() : " after " + applied) + needs;
  }
  return failed;
}

// What a transform could not compute; named by the transform, not the file.
std::string transformingWords(FailureNumber number, const RunState& state) {
  const RunStep& step = state.step;
  const int row = step.row;
  // Rows are numbered from 1 to rowCount inclusive. Outside that there is no value to quote, and
  // the column below must not be indexed.
  if (row < 1 || row > state.data.rowCount) return step.transform + ": the transform failed" + bracketed(number);
  // The failing row was not stored: it still holds the value before the transform.
  const std::string value = formatSingleBare(columnOf(state.data, step.axis)[row]);
  // A value of 1E+20 to the power 2 would be 1E+40, past the largest single of about 3.4E+38, so
  // both numbers are shown.
  if (step.kind == AxisTransform::Kind::Power && number == FailureNumber::Overflow) {
    return step.transform + ": " + value + " to the power " + formatSingleBare(exponentOf(state, step.axis)) +
           " overflows single precision" + bracketed(number);
  }
  return step.transform + ": the transform of " + value + " failed" + bracketed(number);
}

// An answer given on the command line that its menu cannot take.
std::string answeringWords(const RunState& state, PlotKind kind, const std::string& file) {
  const RunStep& step = state.step;
  const PlotKindInfo& info = plotKindInfo(kind);
  const char letter = axisLetter(step.axis);
  // Axis indexes start at 0, so a plot with one axis takes index 0 and refuses index 1. This line
  // blames the option rather than the data, which is why it leaves out the file name.
  if (axisIndex(step.axis) >= static_cast<std::size_t>(info.axisCount)) {
    return ProgramPrefix + step.transform + ": a " + std::string(info.name) + " has no " + letter + " axis";
  }
  // The raw range is quoted because the answer is judged against the values before any transform.
  return file + step.transform + " needs every " + letter + " value above 0; the smallest is " +
         formatSingleBare(rawRange(state, step.axis).min);
}

// The meaning of note.detail changes with the kind: a line number, a row limit, a count of numbers
// or rows, a field number or an axis index. A new kind needs its case here to match what the
// loader stores.
std::string noteWords(const DataNote& note, PlotKind kind) {
  const std::string place = linePlace(note.line);
  const PlotKindInfo& info = plotKindInfo(kind);
  const std::string reads =
      "a " + std::string(info.name) + " reads " + std::string(numberWord(info.columnsPerRow)) + " a row";
  switch (note.kind) {
    case DataNote::Kind::NoNumber: return place + quoted(note.text) + " holds no number and was read as 0";
    case DataNote::Kind::TextAfterNumber:
      return place + "the text after the number in " + quoted(note.text) + " was ignored";
    case DataNote::Kind::RowsAfterBlankLine:
      return place + "not read, nor any line after it: the blank line " + std::to_string(note.detail) +
             " ends the rows";
    case DataNote::Kind::RowsPastLimit:
      return place + "not read, nor any line after it: only the first " + std::to_string(note.detail) +
             " rows are read";
    case DataNote::Kind::FieldsOnLine: return place + counted(note.detail, "number") + ", and " + reads;
    case DataNote::Kind::RowsNotReached:
      return place + "not read, nor any line after it: the numbers for the " + counted(note.detail, "row") +
             " were all read before it";
    case DataNote::Kind::FieldsLeftOnLine:
      return place + "only " + counted(note.detail, "number") + " of this line " + (note.detail == 1 ? "was" : "were") +
             " read; the rest was not";
    case DataNote::Kind::HeaderReadAsZero: return place + quoted(note.text) + " read as 0 (a header? -H leaves it out)";
    case DataNote::Kind::HeaderLeftOut:
      return place + quoted(note.text) + " holds no number and was left out (a header? -H says so)";
    case DataNote::Kind::NoField:
      return place + "no field " + std::to_string(note.detail) + "; " + counted(note.lines, "line") + " left out";
    case DataNote::Kind::FieldWithoutNumber:
      return place + "field " + std::to_string(note.detail) + ", " + quoted(note.text) + ", holds no number; " +
             counted(note.lines, "line") + " left out";
    case DataNote::Kind::FieldWithoutCount:
      return place + "field " + std::to_string(note.detail) + ", " + quoted(note.text) +
             ", is no count (a whole number from 0) for --weights; " + counted(note.lines, "line") + " left out";
    case DataNote::Kind::FieldNotTime:
      return place + quoted(note.text) + " is no time; " + counted(note.lines, "row") + " left out";
    case DataNote::Kind::QuoteNotClosed: return place + "a quote opened here is not closed by the end of the data";
    case DataNote::Kind::TextAfterQuote:
      return place + "the text after a closing quote was ignored; " + counted(note.lines, "line") + " so";
    // Concerns many rows at once, so it gives their count instead of a line place; note.detail
    // indexes Axes.
    case DataNote::Kind::RowsAtOrBelowZero:
      return counted(note.lines, "row") + " with " + axisLetter(Axes[static_cast<std::size_t>(note.detail)]) +
             " ≤ 0 left out for " + note.text;
  }
  // Reached only by a kind that matches no case above.
  return place + "read, but probably not as meant";
}

}  // namespace

std::string failureLine(FailureNumber number, std::string_view detail, const RunState& state, PlotKind kind,
                        std::string_view name) {
  const std::string file = ProgramPrefix + std::string(name) + ": ";
  // The reader's own words at its row cap or memory budget stand alone.
  if (number == FailureNumber::OutOfMemory)
    return file + (detail.empty() ? "no memory left" + bracketed(number) : std::string(detail));
  // Loading and plotting words follow the file name. Answering returns a whole line with its own
  // prefix, and transforming words open with the transform's name, so adding the file here would
  // double or misplace it.
  switch (state.step.stage) {
    case RunStep::Stage::Loading: return file + loadingWords(number, detail, state, kind);
    case RunStep::Stage::Answering: return answeringWords(state, kind, file);
    case RunStep::Stage::Transforming: return ProgramPrefix + transformingWords(number, state);
    case RunStep::Stage::Plotting: return file + plottingWords(number, state, kind);
  }
  return file + "the run failed" + bracketed(number);
}

std::vector<std::string> dataNoteLines(const RunState& state, PlotKind kind, std::string_view name) {
  const DataNotes& notes = state.dataNotes;
  std::vector<std::string> lines;
  const std::size_t shown = std::min<std::size_t>(notes.kept.size(), MaxNoteLines);
  for (std::size_t k = 0; k < shown; ++k) {
    lines.push_back(ProgramPrefix + std::string(name) + ": " + noteWords(notes.kept[k], kind));
  }
  // Reckoned from notes.count, which also covers notes that were counted but not kept: a count of
  // 9 with 7 kept shows 5 lines and then "… and 4 more".
  const int more = notes.count - static_cast<int>(shown);
  if (more > 0) lines.push_back(ProgramPrefix + std::string(name) + ": … and " + std::to_string(more) + " more");
  return lines;
}

}  // namespace hiscat

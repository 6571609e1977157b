#pragma once
// What the loader learns about the data beyond its rows and values, for the
// lines on standard error: where a failure of reading stands, and notes on
// data that was read but was probably not meant. The loader fills it; the
// run's reports (flow/run_report.hpp) turn it into words. Everything left
// at its start value is simply not said.

#include <string>
#include <vector>

namespace hiscat {

// Data read, but probably not as meant. Each names its line (1-based).
struct DataNote {
  enum class Kind {
    NoNumber,          // text: the field that held no number and was read as 0
    TextIgnored,       // text: what followed the number and was ignored
    RowsAfterBlank,    // the blank line; count: the non-blank lines after it, not read
    RowsPastLimit,     // the first line not read; count: lines not read (0: not counted)
    NumbersInLine,     // count: the numbers the line holds, other than the plot reads a row
  };
  Kind kind = Kind::NoNumber;
  int line = 0;
  std::string text;
  int count = 0;
};

struct DataFacts {
  // A failure while reading: the line it stands in (0: not known) and the
  // field whose number could not be held (a number too large, a type
  // suffix that does not fit), as it stands in the file.
  int failedLine = 0;
  std::string failedField;
  // The numbers the value pass found before the data ran out (-1: not known).
  int numbersFound = -1;
  // In file order; every note is kept, the report shows the first few.
  std::vector<DataNote> notes;
};

}  // namespace hiscat

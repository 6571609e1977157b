#pragma once
// What the loader saw in a data file that was probably not meant, line by
// line, and where the reading stood when it failed. Lines count from 1, as
// a text editor shows them, by the line ends the loader reads.

#include <cstddef>
#include <string>
#include <vector>

namespace hiscat {

struct DataNote {
  enum class Kind {
    NoNumber,            // a field holding no number, read as 0
    TextAfterNumber,     // text after a field's number, ignored
    RowsAfterBlankLine,  // line: the first row after the blank line (detail) that ended the rows
    RowsPastLimit,       // line: the first row past the limit of detail rows; it and all after it were not read
    FieldsOnLine,        // line: read whole, holding detail fields where a row takes one or two
    FieldsLeftOnLine,    // line: the last line read, detail fields of it read and more left after them
    RowsNotReached,      // line: the first of the detail rows that no field was read from
    HeaderReadAsZero,    // line 1, holding no number at all: a field of it (text) read as 0
    HeaderLeftOut,       // by columns, line 1 (text) holding no number at all was left out
    NoField,             // by columns: the first line lacking field detail; lines lines left out so
    FieldWithoutNumber,  // by columns: the first line whose field detail (text) holds no number; lines left out so
    FieldWithoutCount,  // by columns: the first line whose weight field detail (text) holds no count; lines left out so
    FieldNotTime,       // the first field of a time axis (text) that holds no time; lines rows left out so
    QuoteNotClosed,     // by columns: the record whose quote the end of data left open
    TextAfterQuote,     // by columns: the first record with text after a closing quote, dropped; lines so
    RowsAtOrBelowZero,  // line 0: lines rows whose value of axis detail (0 x, 1 y) is 0 or below, left out for
                        // the transform text given on the command line
  };
  Kind kind;
  int line;
  int detail = 0;
  std::string text = {};  // the field or line as it stands in the file
  int lines = 0;          // NoField, FieldWithoutNumber, FieldNotTime: the lines left out for that reason
};

// Where the reading stands, kept up to date as it goes, so that after a
// failure it tells where: the counting pass at a line, or the value pass at
// a field (the first on its line is 1) with that field's text.
struct ReadPlace {
  bool countingPass = false;
  int line = 0;
  int field = 0;
  std::string text = {};
  int numbersRead = 0;  // value pass: the fields read whole before this field, but empty ones
};

struct DataNotes {
  static constexpr std::size_t MaxKept = 100;
  std::vector<DataNote> kept;  // the first MaxKept, in the order of their lines
  int count = 0;               // all of them, kept or not
  ReadPlace reading;
  // Line 1 holds no number at all and was read as a row: its fields' notes
  // say it may be a header.
  bool headerLike = false;
  // With -H, a first line was there and read past as the header.
  bool headerRead = false;

  void add(DataNote note) {
    ++count;
    if (kept.size() < MaxKept) kept.push_back(note);
  }
};

}  // namespace hiscat

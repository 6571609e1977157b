#pragma once
// How the data file is read, as the command line sets it. The defaults read
// the file as a stream of fields, at most MaxRows rows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "base/time_text.hpp"
#include "data/data_set.hpp"

namespace hiscat {

struct ReadOptions {
  // The rows kept: at most rowLimit (MaxRows without --rows); AllRows for
  // --rows=all.
  static constexpr std::size_t AllRows = std::numeric_limits<std::size_t>::max();
  std::size_t rowLimit = MaxRows;
  // Fields counted from 1; 0 for none. With xField set the file is read line
  // by line, a row a line: x from field xField, y from yField.
  int xField = 0;
  int yField = 0;
  // The one separator of --delimiter; without it blanks, tabs, a comma or a
  // semicolon separate the fields of a line.
  std::optional<char> delimiter;
  // The first line is a header, not a row.
  bool header = false;
  // A comma is the decimal point (--decimal-comma), never a separator.
  bool decimalComma = false;
  // The axes whose fields are points in time (--time), by axisIndex, and the
  // local zone a time without one is read in; no zone function reads UTC.
  std::array<bool, 2> timeAxes{};
  ZoneOffsetAt localZone = nullptr;
  // The memory the rows may take, in bytes: past it the reading ends with a
  // failure that says how many rows were read.
  std::size_t memoryBudget = std::numeric_limits<std::size_t>::max();
  // A regular file of at least piecesFrom bytes, read as a stream, is read
  // in pieces of at least pieceBytes on at most pieceThreads threads (0:
  // one a processor the process may run on), when that gives what the
  // passes give.
  std::uint64_t piecesFrom = std::uint64_t{16} << 20;
  std::uint64_t pieceBytes = std::uint64_t{4} << 20;
  unsigned pieceThreads = 0;
  // By columns: field weightField of each row is its count (-w); 0 for none.
  int weightField = 0;

  bool byColumns() const { return xField > 0; }
  bool weighted() const { return weightField > 0; }
  // A stream is read twice, a counting pass and then a value pass; a table
  // by columns once.
  bool readsTwice() const { return !byColumns(); }
};

}  // namespace hiscat

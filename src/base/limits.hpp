#pragma once
// The program's fixed limits, and the name that begins its lines on standard
// error: each written here once, and in words from here.

#include <cstddef>
#include <limits>

namespace hiscat {

// The rows a data file gives unless the command line asks for more (-n);
// the lines after them are not read.
constexpr int MaxRows = 1500;
// The most rows a run can hold at all (--rows=all): a row count is an int.
constexpr int MostRowsHeld = std::numeric_limits<int>::max() - 1;
// The longest text a line or a field may hold, in bytes.
constexpr std::size_t MaxTextLength = 32767;
// What every line the program writes to standard error begins with.
inline constexpr char ProgramPrefix[] = "hiscat: ";

}  // namespace hiscat

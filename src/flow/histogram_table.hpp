#pragma once
// --table: the histogram's bins as text for scripts. The run is the
// histogram's own, from the file to the bars, on a screen nobody sees; what
// it leaves is a line a bin instead of a picture.

#include <string>
#include <string_view>
#include <vector>

#include "data/byte_source.hpp"
#include "data/run_state.hpp"
#include "flow/file_name.hpp"

namespace hiscat {
struct CommandLine;
}

namespace hiscat {

// How a table run ended: its status, the text for standard output (the
// table; none when the run failed) and the lines for standard error (the
// data notes, or what failed).
struct TableRun {
  int status = 0;
  std::string table;
  std::vector<std::string> errorLines;
};

// The histogram of the command line's file (-p h implied), its answers
// taken as they would be without a terminal.
TableRun runHistogramTable(FileOpener& files, const CommandLine& commandLine, NameEncoding names);

// The bins of the histogram drawn last: lower edge, upper edge and count,
// tab-separated, a line a bin; the edges in the file's units, each in the
// shortest text that reads back as the same number.
std::string binTable(const RunState& state);

}  // namespace hiscat

#pragma once
// The command line: options in GNU form, anywhere before "--", and the words
// that are not options joined by blanks into the command tail.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/plot_kind.hpp"
#include "data/read_options.hpp"
#include "flow/file_name.hpp"
#include "transform/axis_transform.hpp"

namespace hiscat {

struct CommandLine {
  // The words that are not options, and every word after "--", joined by
  // single blanks.
  std::string tail;
  // The tail as typed, as the data file's name; empty when it names none.
  FileName file;
  bool help = false;
  bool version = false;
  // The menus' answers given in advance: -p, -x, -y.
  std::optional<PlotKind> plotKind;
  std::optional<AxisTransform> xTransform;
  std::optional<AxisTransform> yTransform;
  // -c, -d, -H, -n, -w, -T. Without -p, -c N names the histogram and -c N,M
  // the scatter plot.
  ReadOptions reading;
  // --help (the usage on standard output, where -h shows the help screen),
  // -a (the plot's values on its screen), --table (the bins as text).
  bool usage = false;
  bool axes = false;
  bool table = false;
  // Each option as it was written ("--x=log"), for messages that name it.
  std::string xOptionText;
  std::string yOptionText;
  std::string columnsOptionText;
  std::string timeOptionText;
};

// A command line that cannot be run: the one line said on standard error.
struct UsageError {
  std::string line;
};

struct ParsedCommandLine {
  std::optional<CommandLine> commandLine;
  std::optional<UsageError> error;
};

// Parses argv[1..argc-1]. A whole tail of -h or /? (any letter case) asks
// for the help screen, one of --help for the usage and one of --version for
// the version, as before options
// existed; otherwise options are read case-sensitively. The file's name is
// read as `names` says.
ParsedCommandLine parseCommandLine(int argc, const char* const* argv, NameEncoding names = NameEncoding::CodePage);

// Whether the run reads no key at all: the plot is described (-p), the file
// named and the screens go where nobody watches them. Every menu then takes
// its answer or Enter, and the panel does not wait.
bool waitsForNoKey(const CommandLine& line, bool outputIsTerminal);

// The program's arguments joined by single blanks.
std::string joinArguments(int argc, const char* const* argv);
// The tail as typed: leading blanks dropped, cut at the first NUL or CR.
std::string_view tailAsTyped(std::string_view rawTail);
// The tail as the help check reads it: as typed, a..z upper-cased.
std::string commandTail(std::string_view rawTail);

// The line of a usage error: "hiscat: " + what + " (see man hiscat)".
std::string usageLine(std::string_view what);
// Every long option's name, "--plot" and on, for the usage text's check.
std::vector<std::string> longOptionNames();

}  // namespace hiscat

#pragma once
// The command line: options in GNU form, anywhere before "--", and the words
// that are not options joined by blanks into the command tail.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/plot_kind.hpp"
#include "data/read_options.hpp"
#include "transform/axis_transform.hpp"

namespace hiscat {

struct CommandLine {
  // The words that are not options, and every word after "--", joined by
  // single blanks.
  std::string tail;
  bool help = false;
  bool version = false;
  // The menus' answers given in advance: -p, -x, -y.
  std::optional<PlotKind> plotKind;
  std::optional<AxisTransform> xTransform;
  std::optional<AxisTransform> yTransform;
  // -c, -d, -H, -n, -w.
  ReadOptions reading;
  // Each option as it was written ("--x=log"), for messages that name it.
  std::string xOptionText;
  std::string yOptionText;
  std::string columnsOptionText;
};

// A command line that cannot be run: the one line said on standard error.
struct UsageError {
  std::string line;
};

struct ParsedCommandLine {
  std::optional<CommandLine> commandLine;
  std::optional<UsageError> error;
};

// Parses argv[1..argc-1]. A whole tail of -h, /? or --help (any letter case)
// asks for help and one of --version for the version, as before options
// existed; otherwise options are read case-sensitively.
ParsedCommandLine parseCommandLine(int argc, const char* const* argv);

// The program's arguments joined by single blanks.
std::string joinArguments(int argc, const char* const* argv);
// The tail as typed: leading blanks dropped, cut at the first NUL or CR.
std::string_view tailAsTyped(std::string_view rawTail);
// The tail as the help check reads it: as typed, a..z upper-cased.
std::string commandTail(std::string_view rawTail);

// The line of a usage error: "hiscat: " + what + " (see man hiscat)".
std::string usageLine(std::string_view what);

}  // namespace hiscat

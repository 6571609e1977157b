/*
 * Draws the help text and its frame on a cleared screen, then ends the program: endProgram throws
 * ProgramExit, so showHelpScreen never returns to its caller.
 */
#include <array>
#include <string>
#include <string_view>

#include "base/limits.hpp"
#include "console/frames.hpp"
#include "flow/run_driver.hpp"
#include "flow/version.hpp"

namespace hiscat {

namespace {

constexpr std::string_view AuthorNotice = "free software, no rights";
static_assert(AuthorNotice.size() <= 25, "the notice must end by column 49");

std::string titleLine() {
  std::string line = "    HISCAT " + std::string(programVersion());
  // Pads or cuts to 24 columns, so the notice starts at column 25 whatever the version's length;
  // at most 25 characters then end by column 49.
  line.resize(24, ' ');
  return line + std::string(AuthorNotice);
}

// 3 blanks and 46 line characters (code 196 of code page 437) also end at column 49.
std::string ruleLine() { return std::string(3, ' ') + std::string(46, static_cast<char>(196)); }

}  // namespace

void showHelpScreen(Console& console) {
  console.clearScreen();
  const std::array<std::string, 17> lines = {
      "",
      "",
      "",
      "",
      "",
      "",
      titleLine(),
      "",
      "         histogram and scatter plot viewer",
      ruleLine(),
      "      syntax: HISCAT [[path\\]filename] [/?|-h]",
      "",
      "    input file: should be an ASCII file with one",
      "    or two columns; max column size is " + std::to_string(MaxRows) + " rows",
      "",
      "    x or y can be transformed: log, ln, x^a, y^b",
      "",
  };
  for (const std::string& line : lines) console.writeLine(line);
  drawFrame(console, HelpFrame);
  console.moveTo(20, 1);
  endProgram();
}

}  // namespace hiscat

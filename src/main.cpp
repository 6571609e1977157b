// The program's entry: checks the terminal's size, sets up the terminal and
// runs one run. Every way out of a run comes back here as ProgramExit.

#include <clocale>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "console/console.hpp"
#include "console/cp437.hpp"
#include "console/failure.hpp"
#include "posix/posix_terminal.hpp"
#include "posix/posix_file.hpp"
#include "posix/standard_descriptors.hpp"
#include "flow/run_driver.hpp"

namespace {

constexpr int OutputFd = 1;
constexpr int InputFd = 0;

// A fault of the program itself, not an ending of the run: the terminal is
// put back and the fault is reported on standard error with a failing status
// instead of passing for a normal end.
int internalError(hiscat::PosixTerminal& terminal, const char* what) {
  terminal.restore();
  std::fprintf(stderr, "hiscat: internal error: %s\n", what);
  return 70;
}

}  // namespace

int main(int argc, char** argv) {
  if (!hiscat::openClosedStandardDescriptors()) {
    std::fprintf(stderr, "hiscat: a standard descriptor is closed and /dev/null cannot be opened in its place\n");
    return 1;
  }
  std::setlocale(LC_CTYPE, "");

  // Only a terminal that tells its size is measured; pipes and files get
  // the stream for an 80 x 25 screen.
  if (const auto size = hiscat::terminalSize(OutputFd)) {
    if (size->columns < hiscat::Screen::Columns || size->rows < hiscat::Screen::Rows) {
      std::fprintf(stderr, "hiscat: needs a terminal of at least 80 columns and 25 rows (this one is %d x %d)\n",
                   size->columns, size->rows);
      return 1;
    }
  }

  // In a UTF-8 locale the program's codes meet the outside world as UTF-8:
  // keys and glyphs in the terminal, file names on the command line and in
  // the file system. A name typed at the prompt and the same name given as an
  // argument then open the same file and show alike.
  const bool utf8 = hiscat::PosixTerminal::localeGlyphMode() == hiscat::GlyphMode::Utf8;
  // A name with characters the code page lacks is kept and opened as given.
  std::string tail = hiscat::joinArguments(argc, argv);
  bool utf8Names = false;
  if (utf8) {
    if (auto codes = hiscat::utf8TextToCp437(tail)) {
      tail = std::move(*codes);
      utf8Names = true;
    }
  }

  hiscat::PosixTerminal terminal(InputFd, OutputFd);
  hiscat::Console console(terminal);
  hiscat::PosixFileOpener files(utf8Names);
  try {
    hiscat::runProgram(console, files, tail);
  } catch (const hiscat::ProgramExit& exit) {
    console.present();
    terminal.restore();
    return exit.status;
  } catch (const std::exception& fault) {
    return internalError(terminal, fault.what());
  } catch (...) {
    return internalError(terminal, "unexpected exception");
  }
  // runProgram never returns.
  return internalError(terminal, "the run ended without an ending");
}

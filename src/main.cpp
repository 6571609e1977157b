// The program's entry: checks the terminal's size, sets up the terminal and
// runs one run. Every way out of a run comes back here as ProgramExit.

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "base/failure.hpp"
#include "base/limits.hpp"
#include "console/console.hpp"
#include "flow/command_line.hpp"
#include "flow/run_driver.hpp"
#include "flow/version.hpp"
#include "posix/character_locale.hpp"
#include "posix/error_stream.hpp"
#include "posix/maths_library.hpp"
#include "posix/posix_file.hpp"
#include "posix/posix_terminal.hpp"
#include "posix/standard_descriptors.hpp"
#include "posix/standard_input.hpp"
#include "term/cp437.hpp"

namespace {

constexpr int OutputFd = 1;
constexpr int InputFd = 0;
constexpr int ErrorFd = 2;

// A fault of the program itself, not an ending of the run: the terminal is
// put back and the fault is reported on standard error with a failing status
// instead of passing for a normal end.
int internalError(hiscat::PosixTerminal& terminal, const char* what) {
  terminal.restore();
  std::fprintf(stderr, "%sinternal error: %s\n", hiscat::ProgramPrefix, what);
  return hiscat::ExitInternalFault;
}

// A wait for standard input's data that the break key can end: the data and
// the keys are waited for together.
class BreakableDataWait final : public hiscat::ReadWait {
 public:
  BreakableDataWait(hiscat::PosixTerminal& terminal, hiscat::Console& console)
      : terminal_(terminal), console_(console) {}
  void untilReadable(int fd) override {
    while (!terminal_.waitForData(fd)) console_.checkBreakDuringWork();
  }

 private:
  hiscat::PosixTerminal& terminal_;
  hiscat::Console& console_;
};

// Too few descriptors for the back end: refused like a terminal too small,
// before the terminal is touched.
int setupRefused(int error) {
  std::fprintf(stderr, "%scannot set up the terminal: %s\n", hiscat::ProgramPrefix, std::strerror(error));
  return hiscat::ExitRefused;
}

}  // namespace

int main(int argc, char** argv) {
  if (!hiscat::openClosedStandardDescriptors()) {
    std::fprintf(stderr, "%sa standard descriptor is closed and /dev/null cannot be opened in its place\n",
                 hiscat::ProgramPrefix);
    return 1;
  }
  hiscat::setCharacterLocale();
  hiscat::providePowerFunction(&hiscat::powerFromMathsLibrary);

  // A usage error is said before the terminal is touched.
  const hiscat::ParsedCommandLine parsed = hiscat::parseCommandLine(argc, argv);
  if (parsed.error) {
    std::fprintf(stderr, "%s\n", parsed.error->line.c_str());
    return hiscat::ExitRefused;
  }
  hiscat::CommandLine commandLine = *parsed.commandLine;
  if (commandLine.version) {
    std::puts(hiscat::versionLine().c_str());
    if (std::fflush(stdout) != 0) {
      std::fprintf(stderr, "%sstandard output: %s\n", hiscat::ProgramPrefix, std::strerror(errno));
      return hiscat::ExitFailed;
    }
    return hiscat::ExitEnded;
  }

  // Only a terminal that tells its size is measured; pipes and files get
  // the stream for an 80 x 25 screen. No screen writes row 25, so 24 rows
  // show every screen whole and row 25 stays in the model.
  if (const auto size = hiscat::terminalSize(OutputFd)) {
    constexpr int LeastRows = hiscat::Screen::Rows - 1;
    if (size->columns < hiscat::Screen::Columns || size->rows < LeastRows) {
      std::fprintf(stderr,
                   "%sneeds a terminal of at least 80 columns and 24 rows (this one is %d x %d); "
                   "enlarge the window, or write the plot as text: hiscat -p h FILE > plot.txt\n",
                   hiscat::ProgramPrefix, size->columns, size->rows);
      return hiscat::ExitRefused;
    }
  }

  // In a UTF-8 locale the program's codes meet the outside world as UTF-8:
  // keys and glyphs in the terminal, file names on the command line and in
  // the file system. A name typed at the prompt and the same name given as an
  // argument then open the same file and show alike.
  const bool utf8 = hiscat::PosixTerminal::localeGlyphMode() == hiscat::GlyphMode::Utf8;
  // A name with characters the code page lacks is kept and opened as given,
  // and shown with '?' for them.
  std::string tail = commandLine.tail;
  std::string shownTail = tail;
  bool utf8Names = false;
  if (utf8) {
    if (auto codes = hiscat::utf8TextToCp437(tail)) {
      tail = std::move(*codes);
      shownTail = tail;
      utf8Names = true;
    } else {
      shownTail = hiscat::utf8TextToCp437Shown(tail);
    }
  }

  // `hiscat -` in a pipe: the data is standard input, the keys come from the
  // controlling terminal from the start (none at all: input has ended).
  const bool dataOnInput = hiscat::dataFromStandardInput(hiscat::commandTail(tail), InputFd);
  const int keyboardFd = dataOnInput ? hiscat::openControllingTerminal() : InputFd;
  if (keyboardFd < 0 && (errno == EMFILE || errno == ENFILE)) return setupRefused(errno);

  std::optional<hiscat::PosixTerminal> backEnd;
  try {
    backEnd.emplace(keyboardFd, OutputFd);
  } catch (const hiscat::TerminalSetupError& refused) {
    return setupRefused(refused.error());
  }
  hiscat::PosixTerminal& terminal = *backEnd;
  hiscat::Console console(terminal);
  hiscat::PosixFileOpener diskFiles(utf8Names);
  const std::size_t linesRead = commandLine.reading.rowLimit == hiscat::ReadOptions::AllRows
                                    ? hiscat::ReadOptions::AllRows
                                    : commandLine.reading.rowLimit + (commandLine.reading.header ? 1 : 0);
  BreakableDataWait dataWait(terminal, console);
  hiscat::StandardInputOpener pipedFiles(diskFiles, InputFd, linesRead, &dataWait);
  hiscat::FileOpener& files = dataOnInput ? static_cast<hiscat::FileOpener&>(pipedFiles) : diskFiles;
  try {
    commandLine.tail = tail;
    hiscat::runProgram(console, files, commandLine, shownTail);
  } catch (const hiscat::ProgramExit& exit) {
    try {
      console.present();
    } catch (const hiscat::ProgramExit&) {
      // The last picture could not be written: told below.
    }
    terminal.restore();
    // A plot that never reached its output is a failed run, whatever else
    // ended it, and that is the one line it leaves.
    hiscat::ProgramExit ending = exit;
    if (auto failure = terminal.outputFailure()) ending = hiscat::ProgramExit{hiscat::ExitFailed, {*failure}};
    // Only now: while the run had the terminal, nothing went to standard error.
    hiscat::writeErrorLines(ErrorFd, ending.errorLines, utf8);
    return ending.status;
  } catch (const std::exception& fault) {
    return internalError(terminal, fault.what());
  } catch (...) {
    return internalError(terminal, "unexpected exception");
  }
  // runProgram never returns.
  return internalError(terminal, "the run ended without an ending");
}

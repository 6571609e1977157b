// The program's entry: checks the terminal's size, sets up the terminal and
// runs one run. Every way out of a run comes back here as ProgramExit.

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "base/failure.hpp"
#include "base/limits.hpp"
#include "console/console.hpp"
#include "flow/command_line.hpp"
#include "flow/histogram_table.hpp"
#include "flow/run_driver.hpp"
#include "flow/usage_text.hpp"
#include "flow/version.hpp"
#include "posix/character_locale.hpp"
#include "posix/error_stream.hpp"
#include "posix/local_zone.hpp"
#include "posix/memory_budget.hpp"
#include "posix/posix_file.hpp"
#include "posix/posix_terminal.hpp"
#include "posix/standard_descriptors.hpp"
#include "posix/standard_input.hpp"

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

// Text for standard output, written before the terminal is touched (or
// without it): a write that fails is a failed run.
int printText(const std::string& text) {
  // Written whole and checked, whatever buffering standard output was given.
  if (const int error = hiscat::writeAll(OutputFd, text)) {
    std::fprintf(stderr, "%sstandard output: %s\n", hiscat::ProgramPrefix, std::strerror(error));
    return hiscat::ExitFailed;
  }
  return hiscat::ExitEnded;
}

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
  const bool utf8 = hiscat::characterLocaleIsUtf8();

  // In a UTF-8 locale the program's codes meet the outside world as UTF-8:
  // keys and glyphs in the terminal, a name typed at the prompt in the file
  // system. A name on the command line is opened as given.
  const hiscat::NameEncoding names = utf8 ? hiscat::NameEncoding::Utf8 : hiscat::NameEncoding::CodePage;
  const hiscat::ParsedCommandLine parsed = hiscat::parseCommandLine(argc, argv, names);
  // A usage error is said before the terminal is touched, in one line made
  // stream-safe as every other: it may quote an option's bytes.
  if (parsed.error) {
    hiscat::writeErrorLines(ErrorFd, {parsed.error->line}, utf8);
    return hiscat::ExitRefused;
  }
  hiscat::CommandLine commandLine = *parsed.commandLine;
  // Times without a zone of their own are in the system's local zone.
  commandLine.reading.localZone = &hiscat::localZoneOffset;
  // Rows are held within the memory a run may use, whichever way it reads.
  commandLine.reading.memoryBudget = hiscat::memoryBudget();
  if (commandLine.version) return printText(hiscat::versionLine() + '\n');
  if (commandLine.usage) return printText(hiscat::usageText());

  // --table needs no terminal: the data are read as for the histogram and
  // the bins go to standard output, the notes or the failure after them.
  if (commandLine.table) {
    hiscat::PosixFileOpener tableFiles;
    const bool tableOnInput = hiscat::dataFromStandardInput(commandLine.file.bytes(), InputFd);
    hiscat::StandardInputOpener tableInput(tableFiles, InputFd);
    hiscat::FileOpener& files = tableOnInput ? static_cast<hiscat::FileOpener&>(tableInput) : tableFiles;
    hiscat::TableRun run;
    try {
      run = hiscat::runHistogramTable(files, commandLine, names);
    } catch (const std::exception& fault) {
      std::fprintf(stderr, "%sinternal error: %s\n", hiscat::ProgramPrefix, fault.what());
      return hiscat::ExitInternalFault;
    }
    int status = run.status;
    if (!run.table.empty() && printText(run.table) != hiscat::ExitEnded) status = hiscat::ExitFailed;
    hiscat::writeErrorLines(ErrorFd, run.errorLines, utf8);
    return status;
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

  // `hiscat -` in a pipe: the data is standard input, the keys come from the
  // controlling terminal from the start (none at all: input has ended).
  const bool dataOnInput = hiscat::dataFromStandardInput(commandLine.file.bytes(), InputFd);
  // A run that reads no key has no keyboard: the terminal is neither put in
  // raw mode nor opened, so a job in the background is never stopped for it
  // and a low descriptor limit never refuses it.
  const bool keyFree = hiscat::waitsForNoKey(commandLine, hiscat::isTerminal(OutputFd));
  int keyboardFd = InputFd;
  if (keyFree) {
    keyboardFd = -1;
  } else if (dataOnInput) {
    keyboardFd = hiscat::openControllingTerminal();
    if (keyboardFd < 0 && (errno == EMFILE || errno == ENFILE)) return setupRefused(errno);
  }

  std::optional<hiscat::PosixTerminal> backEnd;
  try {
    backEnd.emplace(keyboardFd, OutputFd);
  } catch (const hiscat::TerminalSetupError& refused) {
    return setupRefused(refused.error());
  }
  hiscat::PosixTerminal& terminal = *backEnd;
  hiscat::Console console(terminal);
  hiscat::PosixFileOpener diskFiles;
  BreakableDataWait dataWait(terminal, console);
  hiscat::StandardInputOpener pipedFiles(diskFiles, InputFd, &dataWait);
  hiscat::FileOpener& files = dataOnInput ? static_cast<hiscat::FileOpener&>(pipedFiles) : diskFiles;
  try {
    hiscat::runProgram(console, files, commandLine, names);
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

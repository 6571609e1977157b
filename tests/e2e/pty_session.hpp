#pragma once
// Runs a program on a pseudo-terminal of a chosen size, types key bytes into
// it and reads what it drew through a libvterm screen of the same size.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace hiscat::e2e {

struct SessionOptions {
  std::string program;            // path of the executable
  std::vector<std::string> args;  // arguments after the program's name
  std::string workDir;            // working directory of the child ("" keeps ours)
  int rows = 25;
  int columns = 80;
  // Standard input from a pipe instead of the terminal, so that the test can
  // end the input (closeInput); output still goes to the terminal.
  bool inputFromPipe = false;
  // Standard error on the terminal, as a user has it. Otherwise it goes to
  // a pipe of its own (errorOutput), so that a screen is the program's
  // screen alone.
  bool errorsToTerminal = false;
  // Bytes the terminal showed before the program started (fed to the
  // screen only, never to the program).
  std::string initialScreen;
  // Environment entries on top of the defaults (LANG=C.UTF-8, LC_ALL=C.UTF-8,
  // TERM=xterm-256color): "NAME=VALUE" replaces that variable, "NAME" alone
  // leaves it out.
  std::vector<std::string> environment;
  // Runs the program as the user nobody when the test runs as root (so that
  // file permissions count); as anyone else it runs as that user anyway.
  bool unprivileged = false;
  // Signals the program starts with ignored, as under nohup.
  std::vector<int> ignoredSignals;
  // The terminal's child is a small job-control shell: it puts the program
  // into a process group of its own, makes that the terminal's foreground
  // group and reports stops, continues and the end. The program's group is
  // then not orphaned, so a default-action SIGTSTP really stops it. pid()
  // is the program's.
  bool jobControl = false;
  // The terminal starts without echo and without signal keys, so that keys
  // sent after the program has given the terminal back are neither drawn
  // on it nor signals to it.
  bool quietTerminal = false;
  // The terminal answers what it is asked (libvterm's reports); false: a
  // terminal that answers nothing.
  bool terminalAnswers = true;
};

struct ExitStatus {
  bool exited = false;  // ended by exit(); code is valid
  int code = -1;
  int signal = 0;  // ended by this signal when exited is false
};

std::string describe(const ExitStatus& status);

// Waits for a child of the test until the deadline; past it, kills
// killTarget (the child, or -pgid for its group), reaps the child and gives
// nullopt.
std::optional<ExitStatus> waitForChild(pid_t child, pid_t killTarget, std::chrono::milliseconds deadline);

struct CursorPosition {
  int row = 0;     // 1-based
  int column = 0;  // 1-based
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

// How long a wait lasts at most; generous, since a passing wait returns at
// once. HISCAT_E2E_DEADLINE_MS overrides it.
std::chrono::milliseconds defaultDeadline();

// For a session that runs as nobody (unprivileged, the test run as root):
// when nobody cannot reach the program (a checkout in a folder only root may
// enter), points options.program at a copy in a temporary folder nobody can
// enter. Empty when the session can run so; else why it cannot, for the test
// to skip with.
std::string prepareUnprivileged(SessionOptions& options);

class PtySession {
 public:
  explicit PtySession(SessionOptions options);
  ~PtySession();  // kills the child if it still runs
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  pid_t pid() const { return pid_; }

  // Writes key bytes to the program's input.
  void send(std::string_view bytes);
  // Pipe input only: closes the write end, so the program sees end of input.
  void closeInput();
  void signal(int signalNumber);
  // Blanks the terminal's screen, as a terminal that lost its contents.
  void forgetScreen();
  // Writes large input while reading the program's output, so that neither
  // side can block the other (a paste that makes the program ring a bell for
  // every key).
  void paste(std::string_view bytes);
  // New terminal size: the screen model and the pty (the kernel then sends
  // SIGWINCH to the foreground group). Output the program wrote before is
  // read into the old size first.
  void resize(int rows, int columns);
  // The other side of the terminal goes away: the master is closed. The
  // screen and the modes can no longer be read; waitForExit still works.
  void hangUp();
  bool hungUp() const { return master_ < 0; }

  // Job control only: how often the program has stopped and continued, the
  // signal of the last stop, and whether it is stopped now.
  int stops() const { return stops_; }
  int continues() const { return continues_; }
  int lastStopSignal() const { return lastStopSignal_; }
  bool stopped() const { return stopped_; }

  // Reads output into the screen until the predicate holds or the deadline
  // passes; true when it held. Also stops early once the program has ended
  // and all its output has been read.
  bool waitFor(const std::function<bool()>& predicate, std::chrono::milliseconds deadline = defaultDeadline());
  // Reads all output until the program ends; nothing when the deadline passes.
  std::optional<ExitStatus> waitForExit(std::chrono::milliseconds deadline = defaultDeadline());
  bool ended() const { return status_.has_value(); }

  // Screen cells, 1-based; an empty cell is a blank.
  char32_t cell(int row, int column) const;
  // The row as UTF-8, trailing blanks removed.
  std::string row(int row) const;
  std::vector<std::string> screenRows() const;
  CursorPosition cursor() const;
  bool cursorVisible() const { return cursorVisible_; }
  // libvterm's cursor shape property (1 block, 2 underline, 3 bar).
  int cursorShape() const { return cursorShape_; }
  int bells() const { return bells_; }

  // The terminal's modes as they were before the program started, and now.
  const termios& modesBefore() const { return modesBefore_; }
  termios modesNow() const;
  // Every byte the program wrote.
  const std::string& output() const { return output_; }
  // Every byte the program wrote to standard error so far, when it has a
  // pipe of its own.
  const std::string& errorOutput();

 private:
  // Waits up to timeout for output; false once no more can come.
  bool pump(std::chrono::milliseconds timeout);
  void reap(bool block);
  void readReports();
  void feedScreen(std::string_view bytes);

  int rows_;
  int columns_;
  int master_ = -1;
  int inputWrite_ = -1;  // pipe's write end when input comes from a pipe
  int errorRead_ = -1;   // standard error's pipe, read end
  std::string errorOutput_;
  pid_t pid_ = -1;
  bool outputClosed_ = false;
  std::optional<ExitStatus> status_;
  termios modesBefore_{};
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursorVisible_ = true;
  int cursorShape_ = 0;
  int bells_ = 0;
  std::string output_;
  // The start of a UTF-8 character whose other bytes have not been read
  // yet: libvterm is given whole characters only, since it can garble one
  // split between two writes.
  std::string partialCharacter_;
  bool terminalAnswers_ = true;
  int reportRead_ = -1;  // job control: the shell's reports
  pid_t shellPid_ = -1;
  int stops_ = 0;
  int continues_ = 0;
  int lastStopSignal_ = 0;
  bool stopped_ = false;

  friend struct SessionCallbacks;
};

// UTF-8 of one code point, and of a row of cells.
std::string toUtf8(char32_t c);
std::string toUtf8(std::u32string_view text);
std::u32string fromUtf8(std::string_view text);

}  // namespace hiscat::e2e

#pragma once
// Runs a program on a pseudo-terminal of a chosen size, types key bytes into
// it and reads what it drew through a libvterm screen of the same size.

#include <termios.h>
#include <sys/types.h>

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
  // Bytes the terminal showed before the program started (fed to the
  // screen only, never to the program).
  std::string initialScreen;
};

struct ExitStatus {
  bool exited = false;  // ended by exit(); code is valid
  int code = -1;
  int signal = 0;       // ended by this signal when exited is false
};

std::string describe(const ExitStatus& status);

struct CursorPosition {
  int row = 0;     // 1-based
  int column = 0;  // 1-based
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

// How long a wait lasts at most; generous, since a passing wait returns at
// once. HISCAT_E2E_DEADLINE_MS overrides it.
std::chrono::milliseconds defaultDeadline();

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

  // Reads output into the screen until the predicate holds or the deadline
  // passes; true when it held. Also stops early once the program has ended
  // and all its output has been read.
  bool waitFor(const std::function<bool()>& predicate,
               std::chrono::milliseconds deadline = defaultDeadline());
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

 private:
  // Waits up to timeout for output; false once no more can come.
  bool pump(std::chrono::milliseconds timeout);
  void reap(bool block);

  int rows_;
  int columns_;
  int master_ = -1;
  int inputWrite_ = -1;  // pipe's write end when input comes from a pipe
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

  friend struct SessionCallbacks;
};

// UTF-8 of one code point, and of a row of cells.
std::string toUtf8(char32_t c);
std::string toUtf8(std::u32string_view text);
std::u32string fromUtf8(std::string_view text);

}  // namespace hiscat::e2e

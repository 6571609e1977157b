#pragma once
// The only code that knows the terminal: raw mode, key bytes in, escape
// sequences out, and putting the terminal back as it was. The signals and
// the restore their handlers do are in signals.hpp.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "term/render.hpp"
#include "term/terminal.hpp"

namespace hiscat {

struct TerminalSize {
  int columns;
  int rows;
};

// The size of the terminal on this descriptor, if it is one.
std::optional<TerminalSize> terminalSize(int fd);

// What the output is sent: escape sequences for a terminal, or each screen
// as plain text (see PlainTextScreens) for a file or a pipe.
enum class ScreenForm { Escapes, PlainText };

// The back end cannot be set up (too many descriptors open): nothing of the
// terminal has been touched.
class TerminalSetupError : public std::runtime_error {
 public:
  explicit TerminalSetupError(int error);
  int error() const { return error_; }

 private:
  int error_;
};

class PosixTerminal final : public Terminal {
 public:
  // Enters raw mode when input is a terminal and installs the signal
  // handling; raises TerminalSetupError before either when the descriptors
  // it needs cannot be had. Only one may exist at a time. Glyphs and typed characters
  // follow the locale's character set (see localeGlyphMode), or `mode`;
  // the output gets escape sequences when it is a terminal, else plain
  // text, or `form`. An inputFd of -1 is a keyboard that has already ended.
  PosixTerminal(int inputFd, int outputFd);
  PosixTerminal(int inputFd, int outputFd, GlyphMode mode, ScreenForm form = ScreenForm::Escapes);
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  void present(const Screen& screen, CursorShape cursor) override;
  std::optional<KeyEvent> readKey(bool wait) override;
  void bell() override;
  bool takeBreak() override;
  Interruption takeInterruption() override;
  void discardTypedKeys() override;
  // Written, stream-safe, after the restore when an ending signal ends the
  // program, until the terminal is restored.
  void setSignalLines(const std::vector<std::string>& lines) override;
  // "hiscat: standard output: " and the reason, once a write to the output
  // failed for another reason than its reader being gone. present ends the
  // run for it once (a ProgramExit with status 2 and this line); nothing
  // more is written.
  std::optional<std::string> outputFailure() const;
  // Waits until the data descriptor can be read, watching the keys and the
  // signals meanwhile; false when a break or a hang-up came first (see
  // TerminalLoop::waitForData).
  bool waitForData(int fd);
  bool outputIsTerminal() const override;

  // Shows the cursor, gives back its colour, resets its shape and the
  // colours, and restores the saved modes. Safe to call more than once.
  void restore();

  // UTF-8 when the current LC_CTYPE locale's character set is UTF-8, else
  // the DEC special graphics fallback (input then is single bytes).
  static GlyphMode localeGlyphMode();

 private:
  class State;
  std::unique_ptr<State> state_;
};

}  // namespace hiscat

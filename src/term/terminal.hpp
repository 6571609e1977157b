#pragma once
// What the Console needs of a terminal. The POSIX back end implements it for
// a real terminal; tests implement it with scripted keys.

#include <optional>
#include <string>
#include <vector>

#include "term/key.hpp"
#include "term/screen.hpp"

namespace hiscat {

enum class CursorShape { Hidden, Underline, Block };

// What long work stops for.
enum class Interruption { None, Break, InputEnded };

class Terminal {
 public:
  virtual ~Terminal() = default;

  // The program waits for a key, or ends, showing this screen: the Console
  // calls it before every wait for a key and once at the end, and nothing
  // else brings the output up to date. Afterwards the output shows the
  // screen's known cells, the cursor at the model's cursor in the given
  // shape (or hidden), with two allowances:
  // - while a key already read waits to be taken, the frame may be held
  //   back, since that key outdates it at once; a held frame is shown at the
  //   latest when the terminal is left (or stopped), unless a later present
  //   replaces it;
  // - an output that is no terminal gets only what it can show (plain text:
  //   no cursor, no colours).
  // The screen is read during the call only; it need not outlive it.
  virtual void present(const Screen& screen, CursorShape cursor) = 0;
  // The next key; blocks without using the processor when wait is true,
  // returns nothing at once when wait is false and no key is waiting.
  virtual std::optional<KeyEvent> readKey(bool wait) = 0;
  virtual void bell() = 0;
  // True once for each break (SIGINT) noticed since the last call.
  virtual bool takeBreak() = 0;
  // For long work that reads no keys: Break for a break as takeBreak's, and
  // for a break key typed since keys were last read (keys typed before it
  // go with it, as when they are read); InputEnded once the keyboard has
  // hung up, so that no key can ever come.
  virtual Interruption takeInterruption() { return takeBreak() ? Interruption::Break : Interruption::None; }
  // Drops keys typed but not yet read.
  virtual void discardTypedKeys() = 0;
  // Lines for standard error that a signal ending the program from now on
  // leaves after the terminal is put back; empty: none.
  virtual void setSignalLines(const std::vector<std::string>& lines) { static_cast<void>(lines); }
  // False when the screens go to a file or a pipe, where nobody watches
  // them: a run whose answers are all given need not wait there.
  virtual bool outputIsTerminal() const { return true; }
};

}  // namespace hiscat

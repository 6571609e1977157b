#pragma once
// The Console: the screen model and the keyboard as the program uses them.
// Every call first looks for the break key.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "term/screen.hpp"
#include "term/terminal.hpp"

namespace hiscat {

enum class FieldKind { Text, Number };

struct FieldAnswer {
  std::string text;     // FieldKind::Text
  float number = 0.0f;  // FieldKind::Number
};

class Console {
 public:
  explicit Console(Terminal& terminal) : terminal_(terminal) {}

  void clearScreen();
  void setColors(int foreground, int background);
  void moveTo(int row, int column);
  void writeText(std::string_view text);
  void writeLine(std::string_view text);

  // Shows the prompt and "? ", lets the user type and edit one line and
  // repeats with "Redo from start" until the answer's rule accepts it.
  FieldAnswer readField(std::string_view prompt, FieldKind kind);
  std::string readText(std::string_view prompt) { return readField(prompt, FieldKind::Text).text; }
  float readNumber(std::string_view prompt) { return readField(prompt, FieldKind::Number).number; }

  // One waiting key as one byte, or 0 and a scan code; "" at once when none.
  std::string pollKey();
  // Calls pollKey until it gives a key, blocking between polls.
  std::string waitForKey();

  // Sends the final picture; the cursor stays hidden at the model's cursor.
  void present();

  // Lines for standard error that every ending of the console's own (the
  // break key, the end of keyboard input) and every ending signal leave,
  // from the next wait for a key on (handed to the signal handler before
  // that wait's screen goes out): a drawn plot's data notes, due once the
  // plot is on the screen however the run ends.
  void setEndingLines(std::vector<std::string> lines);

  // Ends the program as the break key does if it came, by signal or typed,
  // since the last look, and as the end of input does once the keyboard has
  // hung up: for work that runs long between console calls.
  void checkBreakDuringWork();

  // Whether the screens are shown on a terminal (see Terminal).
  bool outputIsTerminal() const { return terminal_.outputIsTerminal(); }

  const Screen& screen() const { return screen_; }
  Screen& screen() { return screen_; }

 private:
  void checkBreak();
  [[noreturn]] void breakProgram();
  // The keyboard input has ended: the run ends with the screen as it is and
  // the cursor on a fresh line below the last row drawn, where the shell
  // goes on.
  [[noreturn]] void endOfInput();
  // Presents the screen with the cursor in this shape and blocks for a key;
  // ends the program on the break key and at the end of input.
  KeyEvent waitKey(CursorShape shape);
  // The screen is shown for a wait: lines set for it become due.
  void presentForWait(CursorShape shape);
  // The end of keyboard input, or the break key's end, as a ProgramExit.
  [[noreturn]] void endRun();

  Terminal& terminal_;
  Screen screen_;
  // A key that waitForKey's blocking read took, handed to the next pollKey.
  std::optional<KeyEvent> lookahead_;
  std::optional<std::vector<std::string>> nextEndingLines_;
  std::vector<std::string> endingLines_;
};

}  // namespace hiscat

#pragma once
// A terminal for tests: keys come from a script, the screen is the model
// itself, and every presented frame, bell and cursor shape is recorded.

#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "term/key_decoder.hpp"
#include "term/terminal.hpp"

namespace hiscat::testing {

// Keys reach the console as a real terminal's do: as bytes, through the
// KeyDecoder. Each call that queues keys is one read, and time passes after
// it, so a lone Escape at its end is the Escape key.
class VirtualTerminal : public Terminal {
 public:
  // SingleByte: a scripted byte 128..255 is that code page 437 character.
  explicit VirtualTerminal(InputEncoding encoding = InputEncoding::SingleByte) : decoder_(encoding) {}

  // Queue the keys of these bytes, as typed on the keyboard.
  VirtualTerminal& type(std::string_view bytes);
  // Queue one key as xterm sends it; Key::Character sends the byte `code`
  // itself, Key::EndOfInput ends the input.
  VirtualTerminal& press(Key key, std::uint8_t code = 0);
  VirtualTerminal& enter() { return press(Key::Enter); }
  // The keyboard input ends after the keys queued so far.
  VirtualTerminal& endInput();
  // A break arrives as a signal after this many more keys have been read.
  void breakAfterKeys(int keys) { breakCountdown_ = keys; }
  // Keys the user presses only after typed keys were discarded (the answer
  // to "Hit any key to return to system"); held back until then.
  VirtualTerminal& pressAfterDiscard(Key key, std::uint8_t code = 0);

  // What one present showed: the cursor shape and where the cursor stood.
  struct Frame {
    CursorShape cursor;
    int row;
    int column;
  };

  void present(const Screen& screen, CursorShape cursor) override;
  // An empty script answers EndOfInput, so a test never waits forever.
  std::optional<KeyEvent> readKey(bool wait) override;
  void bell() override { ++bells_; }
  bool takeBreak() override;
  void discardTypedKeys() override;
  bool outputIsTerminal() const override { return outputIsTerminal_; }
  // The screens go to a file or a pipe instead of a terminal.
  VirtualTerminal& outputToFile() {
    outputIsTerminal_ = false;
    return *this;
  }

  int bells() const { return bells_; }
  int presents() const { return presents_; }
  CursorShape lastCursor() const { return lastCursor_; }
  const std::vector<Frame>& frames() const { return frames_; }
  // The screen as last presented (blank and unknown before the first present).
  const Screen& presentedScreen() const { return presentedScreen_; }
  int discards() const { return discards_; }
  std::size_t keysLeft() const { return keys_.size(); }

 private:
  void decodeInto(std::deque<KeyEvent>& keys, std::string_view bytes);

  KeyDecoder decoder_;
  std::deque<KeyEvent> keys_;
  std::deque<KeyEvent> afterDiscard_;
  std::vector<Frame> frames_;
  Screen presentedScreen_;
  int discards_ = 0;
  int bells_ = 0;
  int presents_ = 0;
  int breakCountdown_ = -1;
  bool breakPending_ = false;
  bool outputIsTerminal_ = true;
  CursorShape lastCursor_ = CursorShape::Hidden;
};

// The rows of a screen as text, code page 437 codes 176..223 and the like
// shown as their UTF-8 glyphs so that expectations read like the screen.
std::string screenRow(const Screen& screen, int row);
// Rows joined by "\n", as screenText gives them.
std::string joinRows(const std::vector<std::string>& rows);
// Rows first..last joined by "\n", trailing blanks of each row removed.
std::string screenText(const Screen& screen, int first = 1, int last = Screen::Rows);

}  // namespace hiscat::testing

#pragma once
// A terminal for tests: keys come from a script, the screen is the model
// itself, and every presented frame, bell and cursor shape is recorded.

#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "term/frame_scheduler.hpp"
#include "term/key_decoder.hpp"
#include "term/terminal.hpp"
#include "term/terminal_loop.hpp"

namespace hiscat::testing {

// The keyboard and signals of a VirtualTerminal, as the terminal loop reads
// them: each call that queues keys is one read, and time passes after it
// (the next read always comes later than an Escape waits), so a lone Escape
// at its end is the Escape key. An empty script has ended.
class ScriptedIo final : public TerminalIo {
 public:
  struct Read {
    std::string bytes;
    bool end = false;
  };
  std::deque<Read> reads;
  std::deque<Read> afterDiscard;
  bool interrupt = false;
  int stops = 0;

  Signals takeSignals() override;
  Ready wait(const WaitFor& what, std::optional<Clock::duration> timeout) override;
  bool keysWaiting() override { return false; }
  KeyBytes readKeys() override;
  Clock::time_point now() override { return clock_; }
  void dropTypedKeys() override;
  std::optional<std::size_t> writeSome(std::string_view bytes) override { return bytes.size(); }
  void outputChanged() override {}
  void restoreBytesChanged(std::string_view) override {}
  void takeTerminal() override {}
  void giveTerminalBack() override {}
  void stopProcess(bool) override { ++stops; }

 private:
  Clock::time_point clock_{std::chrono::hours(1)};
  std::string current_;
};

// Keys reach the console as a real terminal's do: as bytes, through the
// product's own terminal loop, which decides the break, the end of input and
// a Ctrl+Z as for a real terminal (here none can stop).
class VirtualTerminal : public Terminal {
 public:
  // SingleByte: a scripted byte 128..255 is that code page 437 character.
  explicit VirtualTerminal(InputEncoding encoding = InputEncoding::SingleByte);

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
  Interruption takeInterruption() override;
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
  // Keys queued and not yet taken (the end of input counts as one).
  std::size_t keysLeft() const;

 private:
  void armBreak();

  InputEncoding encoding_;
  ScriptedIo io_;
  FrameScheduler screens_;
  TerminalLoop loop_;
  std::vector<Frame> frames_;
  Screen presentedScreen_;
  int discards_ = 0;
  int bells_ = 0;
  int presents_ = 0;
  int breakCountdown_ = -1;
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

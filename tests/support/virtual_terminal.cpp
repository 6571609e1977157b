/*
 * Plays the part of an interactive terminal in memory: queued key bytes go through the program's
 * own input loop and decoder, and the screens presented are recorded as cells. ScriptedIo feeds
 * that loop from a list of reads, with a clock that moves only when the loop waits or reads, so
 * timeouts pass without real time. A test queues its input first and then lets the program read.
 * The functions at the end turn screens into text for comparing.
 */
#include "support/virtual_terminal.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "term/cp437.hpp"

namespace hiscat::testing {

namespace {

// The bytes xterm sends for a key (Ctrl+Enter with modifyOtherKeys set).
std::string xtermBytes(Key key, std::uint8_t code) {
  switch (key) {
    case Key::Character: return std::string(1, static_cast<char>(code));
    case Key::Enter: return "\r";
    case Key::CtrlEnter: return "\x1b[27;5;13~";
    case Key::CtrlT: return "\x14";
    case Key::Tab: return "\t";
    case Key::Backspace: return "\x7f";
    case Key::Delete: return "\x1b[3~";
    case Key::Insert: return "\x1b[2~";
    case Key::Left: return "\x1b[D";
    case Key::Right: return "\x1b[C";
    case Key::Up: return "\x1b[A";
    case Key::Down: return "\x1b[B";
    case Key::Home: return "\x1b[H";
    case Key::End: return "\x1b[F";
    case Key::PageUp: return "\x1b[5~";
    case Key::PageDown: return "\x1b[6~";
    case Key::CtrlLeft: return "\x1b[1;5D";
    case Key::CtrlRight: return "\x1b[1;5C";
    case Key::CtrlEnd: return "\x1b[1;5F";
    case Key::Escape: return "\x1b";
    case Key::Function: {
      // F1 to F4 have the short ESC O form and the rest are numbered. Codes outside 1 to 12 would
      // index past the table, so they get the unknown key instead.
      static constexpr const char* Keys[] = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1b[15~", "\x1b[17~",
                                             "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~"};
      return code >= 1 && code <= 12 ? Keys[code - 1] : "\x1b[99~";
    }
    case Key::Break: return "\x03";
    case Key::Suspend: return "\x1a";
    case Key::Unknown:
    case Key::EndOfInput: break;
  }
  return "\x1b[99~";  // a key no table names
}

// Screens are the model itself: nothing is written.
class NoBytes final : public ScreenWriter {
 public:
  std::string frame(const Screen&, CursorShape) override { return {}; }
  std::string repaint() override { return {}; }
  std::string bell() override { return {}; }
  bool mayHoldBack() const override { return false; }
};

// Keys decoded from bytes on their own, for counting.
std::size_t keysIn(std::string_view bytes, InputEncoding encoding) {
  // A decoder of its own, so that counting does not disturb a sequence the loop has half read.
  KeyDecoder decoder(encoding);
  decoder.feed(bytes);
  // Without this a lone Escape at the end would stay pending and not be counted.
  decoder.expire();
  std::size_t count = 0;
  while (decoder.next()) ++count;
  return count;
}

}  // namespace

TerminalIo::Signals ScriptedIo::takeSignals() {
  Signals came;
  // Reading the signal clears it, so one interrupt is reported once; wait only looks at it.
  came.interrupt = std::exchange(interrupt, false);
  return came;
}

TerminalIo::Ready ScriptedIo::wait(const WaitFor& what, std::optional<Clock::duration> timeout) {
  // Time passes at every wait: at least the longest an Escape waits.
  clock_ += timeout && *timeout > Clock::duration::zero() ? *timeout : std::chrono::seconds(1);
  // The clock has moved even for a timeout of zero, then by a full second.
  Ready ready;
  ready.signal = interrupt;
  ready.data = what.dataFd >= 0;
  ready.output = what.output;
  // An empty script has ended, but a mere look finds nothing.
  ready.keys = what.keys && (!reads.empty() || (!timeout || *timeout > Clock::duration::zero()));
  return ready;
}

TerminalIo::KeyBytes ScriptedIo::readKeys() {
  KeyBytes got;
  // The end also drops whatever was queued behind it, so later reads report the end again until
  // something new is queued.
  if (reads.empty() || reads.front().end) {
    reads.clear();
    got.ended = true;
    return got;
  }
  // The bytes are moved out before pop_front destroys their entry, and current_ holds them until
  // the next read.
  current_ = std::move(reads.front().bytes);
  reads.pop_front();
  got.bytes = current_;
  // Stamped before the clock moves on, so two reads always lie at least a second apart.
  got.at = clock_;
  // Time passes after every read: past any Escape wait.
  clock_ += std::chrono::seconds(1);
  return got;
}

void ScriptedIo::dropTypedKeys() {
  reads = std::move(afterDiscard);
  // A deque that was moved from is in no specified state, so it is emptied explicitly before more
  // is queued.
  afterDiscard.clear();
}

VirtualTerminal::VirtualTerminal(InputEncoding encoding)
    : encoding_(encoding),
      screens_(std::make_unique<NoBytes>()),
      loop_(io_, screens_, encoding, TerminalFacts{false, false}) {}

VirtualTerminal& VirtualTerminal::type(std::string_view bytes) {
  // Each call becomes a read of its own. An Escape typed in one call and "[A" in the next are
  // therefore a second apart and do not make an Up key, while "\x1b[A" in one call does.
  io_.reads.push_back({std::string(bytes), false});
  return *this;
}

VirtualTerminal& VirtualTerminal::press(Key key, std::uint8_t code) {
  // The end of input has no bytes to send, so it is queued as a marker.
  if (key == Key::EndOfInput) return endInput();
  return type(xtermBytes(key, code));
}

VirtualTerminal& VirtualTerminal::endInput() {
  io_.reads.push_back({{}, true});
  return *this;
}

// Held back until dropTypedKeys replaces the script, for keys that must survive the discarding of
// what was typed before.
VirtualTerminal& VirtualTerminal::pressAfterDiscard(Key key, std::uint8_t code) {
  if (key == Key::EndOfInput) {
    io_.afterDiscard.push_back({{}, true});
  } else {
    io_.afterDiscard.push_back({xtermBytes(key, code), false});
  }
  return *this;
}

void VirtualTerminal::discardTypedKeys() {
  ++discards_;
  loop_.discardTypedKeys();
}

void VirtualTerminal::present(const Screen& screen, CursorShape cursor) {
  ++presents_;
  lastCursor_ = cursor;
  frames_.push_back(Frame{cursor, screen.cursorRow(), screen.cursorColumn()});
  presentedScreen_ = screen;
  loop_.present(screen, cursor);
}

void VirtualTerminal::armBreak() {
  // Only a countdown of exactly 0 raises the interrupt, and -1 then keeps it from coming again.
  // Starting at 2, two keys are read first, and the next call to read or poll raises it.
  if (breakCountdown_ != 0) return;
  breakCountdown_ = -1;
  io_.interrupt = true;
}

std::optional<KeyEvent> VirtualTerminal::readKey(bool wait) {
  armBreak();
  std::optional<KeyEvent> key = loop_.readKey(wait);
  // Only real keys count down: a look that finds nothing, a break and the end of input leave the
  // countdown as it is.
  if (key && key->key != Key::Break && key->key != Key::EndOfInput && breakCountdown_ > 0) --breakCountdown_;
  return key;
}

bool VirtualTerminal::takeBreak() {
  // Armed here too, so that a program that only polls for a break sees it when it is due.
  armBreak();
  return loop_.takeBreak();
}

Interruption VirtualTerminal::takeInterruption() {
  armBreak();
  return loop_.takeInterruption();
}

std::size_t VirtualTerminal::keysLeft() const {
  std::size_t count = loop_.keysHeld();
  // An end marker counts as one key. Each read is decoded separately, matching the pause that the
  // clock puts between reads.
  for (const ScriptedIo::Read& read : io_.reads) count += read.end ? 1 : keysIn(read.bytes, encoding_);
  return count;
}

std::string screenRow(const Screen& screen, int row) {
  std::string text;
  for (int column = 1; column <= Screen::Columns; ++column) {
    // The text is UTF-8, so a row can have more bytes than columns.
    text += cp437ToUtf8(screen.cell(row, column).code);
  }
  return text;
}

std::string joinRows(const std::vector<std::string>& rows) {
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i != 0) text += '\n';
    text += rows[i];
  }
  return text;
}

std::string screenText(const Screen& screen, int first, int last) {
  std::string text;
  for (int row = first; row <= last; ++row) {
    // Trailing blanks are cut but the row stays, so a blank row becomes an empty line and the line
    // count is still last - first + 1.
    std::string line = screenRow(screen, row);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (row != first) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace hiscat::testing

#include "console/console.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/failure.hpp"
#include "base/number_parse.hpp"
#include "console/line_editor.hpp"
#include "console/text_answer.hpp"
#include "term/render.hpp"

namespace hiscat {

namespace {

// Where the answer line stands on the screen. Its first row is the row the
// answer started on; each further row is the one a line end from the row
// above leads to, so the line wraps and scrolls exactly like written text.
// Rows are found once and then followed through the scrolls they cause, so
// redrawing the line never scrolls again.
class AnswerView {
 public:
  explicit AnswerView(Screen& screen) : screen_(screen), startColumn_(screen.cursorColumn()) {
    rows_.push_back(screen.cursorRow());
  }

  // Shows text from the answer's start and blanks what a longer line covered.
  void draw(std::string_view text) {
    const std::size_t cells = std::max(text.size(), covered_);
    if (cells > 0) ensureRows(placeOf(cells - 1).first + 1);
    for (std::size_t k = 0; k < cells; ++k) {
      const auto [segment, column] = placeOf(k);
      const int row = rows_[segment];
      if (row < 1) continue;  // scrolled off the top
      screen_.placeCursor(row, column);
      screen_.writeChar(k < text.size() ? static_cast<std::uint8_t>(text[k]) : ' ');
    }
    covered_ = text.size();
  }

  // The cell of the edit position: the character there, or after the end of
  // the line the place where the writing rules leave the cursor (which may
  // be column 81 of a full row). Only after draw of the same text.
  std::pair<int, int> cellOf(std::size_t length, std::size_t position) const {
    if (position < length) {
      const auto [segment, column] = placeOf(position);
      return {rows_[segment], column};
    }
    if (length == 0) return {rows_.front(), startColumn_};
    const auto [segment, column] = placeOf(length - 1);
    return {rows_[segment], column + 1};
  }

 private:
  // Character k's row index and column. A start at column 81 puts the first
  // character on the next row, as for any written character.
  std::pair<std::size_t, int> placeOf(std::size_t k) const {
    const std::size_t linear = static_cast<std::size_t>(startColumn_ - 1) + k;
    return {linear / Screen::Columns, static_cast<int>(linear % Screen::Columns) + 1};
  }

  void ensureRows(std::size_t count) {
    while (rows_.size() < count) {
      const std::uint64_t scrollsBefore = screen_.scrollCount();
      screen_.placeCursor(rows_.back(), 1);
      screen_.lineEnd();
      const auto scrolled = static_cast<int>(screen_.scrollCount() - scrollsBefore);
      if (scrolled > 0) {
        for (int& row : rows_) {
          if (row <= Screen::WindowBottom) row -= scrolled;
        }
      }
      rows_.push_back(screen_.cursorRow());
    }
  }

  Screen& screen_;
  int startColumn_;
  std::vector<int> rows_;
  std::size_t covered_ = 0;
};

// PC scan codes of the keys that have no character.
int scanCodeOf(KeyEvent key) {
  switch (key.key) {
    case Key::Up: return 72;
    case Key::Down: return 80;
    case Key::Left: return 75;
    case Key::Right: return 77;
    case Key::Home: return 71;
    case Key::End: return 79;
    case Key::PageUp: return 73;
    case Key::PageDown: return 81;
    case Key::Insert: return 82;
    case Key::Delete: return 83;
    case Key::CtrlLeft: return 115;
    case Key::CtrlRight: return 116;
    case Key::CtrlEnd: return 117;
    case Key::Function:
      if (key.code >= 1 && key.code <= 10) return 58 + key.code;
      if (key.code == 11) return 133;
      if (key.code == 12) return 134;
      return 0;
    // The keys with a byte of their own, and the ones that are no key pressed.
    case Key::Character:
    case Key::Enter:
    case Key::CtrlEnter:
    case Key::CtrlT:
    case Key::Tab:
    case Key::Backspace:
    case Key::Escape:
    case Key::Break:
    case Key::Suspend:
    case Key::EndOfInput:
    // A key the terminal could not name: still a key, with no scan code.
    case Key::Unknown: return 0;
  }
  return 0;
}

// One byte for a key with a character (a Ctrl+letter gives the byte it came
// as, whatever key it stands for), else 0 and the scan code.
std::string pollBytesOf(KeyEvent key) {
  if (key.key != Key::Function && key.code != 0) return std::string(1, static_cast<char>(key.code));
  switch (key.key) {
    case Key::Enter: return "\r";
    case Key::CtrlEnter: return "\n";
    case Key::Tab: return "\t";
    case Key::Backspace: return "\b";
    case Key::Escape: return "\x1b";
    case Key::Character:
    case Key::CtrlT:
    case Key::Delete:
    case Key::Insert:
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down:
    case Key::Home:
    case Key::End:
    case Key::PageUp:
    case Key::PageDown:
    case Key::CtrlLeft:
    case Key::CtrlRight:
    case Key::CtrlEnd:
    case Key::Function:
    case Key::Break:
    case Key::Suspend:
    case Key::Unknown:
    case Key::EndOfInput: break;
  }
  std::string twoBytes(2, '\0');
  twoBytes[1] = static_cast<char>(scanCodeOf(key));
  return twoBytes;
}

}  // namespace

void Console::endOfInput() {
  screen_.placeCursor(std::min(lastDrawnRow(screen_) + 1, Screen::Rows), 1);
  endRun();
}

void Console::checkBreak() {
  if (terminal_.takeBreak()) breakProgram();
}

void Console::checkBreakDuringWork() {
  switch (terminal_.takeInterruption()) {
    case Interruption::None: return;
    case Interruption::Break: breakProgram();
    case Interruption::InputEnded: endOfInput();
  }
}

void Console::setEndingLines(std::vector<std::string> lines) { nextEndingLines_ = std::move(lines); }

void Console::presentForWait(CursorShape shape) {
  // Handed over before the screen goes out: a signal that comes as soon as
  // it shows must find them.
  if (nextEndingLines_) {
    endingLines_ = std::move(*nextEndingLines_);
    nextEndingLines_.reset();
    terminal_.setSignalLines(endingLines_);
  }
  terminal_.present(screen_, shape);
}

void Console::endRun() { throw ProgramExit{ExitEnded, endingLines_}; }

void Console::breakProgram() {
  terminal_.discardTypedKeys();
  lookahead_.reset();
  screen_.writeText("*Break*");
  screen_.lineEnd();
  screen_.writeText("Hit any key to return to system");
  terminal_.present(screen_, CursorShape::Hidden);
  for (;;) {
    const std::optional<KeyEvent> key = terminal_.readKey(true);
    if (!key) continue;
    if (key->key == Key::EndOfInput) endOfInput();
    break;
  }
  screen_.lineEnd();
  endRun();
}

KeyEvent Console::waitKey(CursorShape shape) {
  for (;;) {
    checkBreak();
    presentForWait(shape);
    const std::optional<KeyEvent> key = terminal_.readKey(true);
    if (!key) continue;
    if (key->key == Key::EndOfInput) endOfInput();
    if (key->key == Key::Break) breakProgram();
    return *key;
  }
}

void Console::clearScreen() {
  checkBreak();
  screen_.clearScreen();
}

void Console::setColors(int foreground, int background) {
  checkBreak();
  screen_.setColors(foreground, background);
}

void Console::moveTo(int row, int column) {
  checkBreak();
  screen_.moveTo(row, column);
}

void Console::writeText(std::string_view text) {
  checkBreak();
  screen_.writeText(text);
}

void Console::writeLine(std::string_view text) {
  checkBreak();
  screen_.writeLine(text);
}

FieldAnswer Console::readField(std::string_view prompt, FieldKind kind) {
  checkBreak();
  for (;;) {
    screen_.writeChars(prompt);
    screen_.writeChars("? ");

    LineEditor editor;
    AnswerView view(screen_);
    for (bool typing = true; typing;) {
      view.draw(editor.text());
      const auto [row, column] = view.cellOf(editor.text().size(), editor.position());
      screen_.placeCursor(row, column);
      const KeyEvent key = waitKey(editor.insertMode() ? CursorShape::Block : CursorShape::Underline);
      switch (editor.apply(key)) {
        case LineEditor::Outcome::Continue: break;
        case LineEditor::Outcome::Bell: terminal_.bell(); break;
        case LineEditor::Outcome::Accept: typing = false; break;
      }
    }
    const std::string& line = editor.text();
    const auto [row, column] = view.cellOf(line.size(), editor.position());
    screen_.placeCursor(row, column);
    screen_.lineEnd();

    std::optional<std::string_view> failure;
    if (kind == FieldKind::Text) {
      if (std::optional<std::string> text = textAnswer(line)) return FieldAnswer{std::move(*text), 0.0f};
    } else {
      try {
        if (std::optional<float> number = parseNumber(line, NumberRules::Keyboard)) {
          return FieldAnswer{std::string(), *number};
        }
      } catch (const Failure& caught) {
        failure = failureMessage(caught.number());
      }
    }

    screen_.lineEnd();
    if (failure) screen_.writeLine(*failure);
    screen_.writeLine("Redo from start");
  }
}

std::string Console::pollKey() {
  checkBreak();
  presentForWait(CursorShape::Hidden);
  std::optional<KeyEvent> key = std::exchange(lookahead_, std::nullopt);
  if (!key) key = terminal_.readKey(false);
  if (!key) return {};

  switch (key->key) {
    case Key::EndOfInput: endOfInput();
    case Key::Break: breakProgram(); return {};
    // Never given: the terminal loop stops for it.
    case Key::Suspend: return {};
    case Key::Character:
    case Key::Enter:
    case Key::CtrlEnter:
    case Key::CtrlT:
    case Key::Tab:
    case Key::Backspace:
    case Key::Delete:
    case Key::Insert:
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down:
    case Key::Home:
    case Key::End:
    case Key::PageUp:
    case Key::PageDown:
    case Key::CtrlLeft:
    case Key::CtrlRight:
    case Key::CtrlEnd:
    case Key::Escape:
    case Key::Function:
    case Key::Unknown: break;
  }
  return pollBytesOf(*key);
}

std::string Console::waitForKey() {
  for (;;) {
    std::string key = pollKey();
    if (!key.empty()) return key;
    // Block until something arrives; pollKey then takes it as usual.
    lookahead_ = terminal_.readKey(true);
  }
}

void Console::present() { terminal_.present(screen_, CursorShape::Hidden); }

}  // namespace hiscat

#include "term/terminal_answers.hpp"

#include <algorithm>

namespace hiscat {

namespace {

// A colour as the terminal wrote it is sent back as it stands: only the
// characters a colour value is written with, so that it can end no string.
bool isColourValue(std::string_view text) {
  constexpr std::size_t MaxColourLength = 64;
  if (text.empty() || text.size() > MaxColourLength) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ':' || c == '/' ||
           c == '#' || c == '.';
  });
}

// The text of a string report between its opening and its ending (BEL or ST).
std::string_view stringBody(std::string_view report, std::string_view opening) {
  if (!report.starts_with(opening)) return {};
  report.remove_prefix(opening.size());
  if (report.ends_with("\x1b\\")) {
    report.remove_suffix(2);
  } else if (report.ends_with('\a')) {
    report.remove_suffix(1);
  } else {
    return {};
  }
  return report;
}

}  // namespace

void TerminalAnswers::take(std::string_view report) {
  // ESC P 1 $ r Ps SP q ESC \ : the shape is DECSCUSR Ps (ESC P 0 $ r: not known).
  if (const std::string_view style = stringBody(report, "\x1bP1$r"); style.size() == 3 && style.ends_with(" q")) {
    if (style[0] >= '0' && style[0] <= '6') cursorStyle_ = style[0] - '0';
    return;
  }
  // ESC ] 12 ; colour BEL (or ST).
  // ESC ] 12 ; colour: the first answer is the colour at start, the second
  // the colour after OSC 112.
  if (const std::string_view colour = stringBody(report, "\x1b]12;"); isColourValue(colour)) {
    if (!cursorColour_) {
      cursorColour_ = std::string(colour);
    } else if (!colourAfterReset_) {
      colourAfterReset_ = std::string(colour);
    }
    return;
  }
  // ESC ] 10 ; colour BEL (or ST).
  if (const std::string_view colour = stringBody(report, "\x1b]10;"); isColourValue(colour)) {
    foreground_ = std::string(colour);
    return;
  }
  // ESC [ ? ... c: the device attributes.
  if (report.starts_with("\x1b[?") && report.ends_with('c')) complete_ = true;
}

std::string TerminalAnswers::enterBytes() const {
  std::string bytes(ProgramCursorColour);
  if (cursorByForeground()) bytes += ProgramForeground;
  return bytes;
}

std::string TerminalAnswers::restoreBytes() const {
  std::string bytes;
  if (cursorByForeground()) {
    bytes += "\x1b]10;";
    bytes += *foreground_;
    bytes += '\a';
  }
  if (!resetsCursorColour()) {
    bytes += "\x1b]12;";
    bytes += *cursorColour_;
    bytes += '\a';
  } else {
    bytes += "\x1b]112\a";
  }
  bytes += "\x1b(B\x1b[0m\x1b[";
  bytes += static_cast<char>('0' + cursorStyle_.value_or(0));
  bytes += " q\x1b[?25h";
  return bytes;
}

}  // namespace hiscat

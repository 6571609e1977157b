#include "term/terminal_answers.hpp"

namespace hiscat {

namespace {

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
  // ESC [ ? ... c: the device attributes.
  if (report.starts_with("\x1b[?") && report.ends_with('c')) complete_ = true;
}

std::string TerminalAnswers::restoreBytes() const {
  std::string bytes = "\x1b(B\x1b[0m\x1b[?7h\x1b[";
  bytes += static_cast<char>('0' + cursorStyle_.value_or(0));
  bytes += " q\x1b[?25h";
  return bytes;
}

}  // namespace hiscat

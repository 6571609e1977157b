#pragma once
// Screens as plain text, for an output that is no terminal (a file, a pipe):
// the 25 rows as lines with their trailing blanks removed, then a line holding
// only a form feed. No escape sequence, cursor, colour or bell is written,
// and a screen whose text is the one written last is not written again.

#include <string>

#include "term/frame_scheduler.hpp"

namespace hiscat {

class PlainTextScreens final : public ScreenWriter {
 public:
  // Utf8: every code as its glyph. DecGraphics: printable ASCII as itself,
  // the box, rule and shade characters as ASCII stand-ins, any other code
  // as '?': one character a cell either way.
  explicit PlainTextScreens(GlyphMode mode) : mode_(mode) {}

  std::string frame(const Screen& screen, CursorShape cursor) override;
  std::string repaint() override { return {}; }
  std::string bell() override { return {}; }
  bool mayHoldBack() const override { return false; }

  // The text of one screen, form feed line included.
  static std::string text(const Screen& screen, GlyphMode mode);

 private:
  GlyphMode mode_;
  std::string written_;
};

// The one ASCII character standing for a code where UTF-8 cannot be written.
char asciiStandIn(std::uint8_t code);

}  // namespace hiscat

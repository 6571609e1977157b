// Frames held back while a key waits, at a terminal only, and the plain-text
// writer behind the same scheduler.
#include "term/frame_scheduler.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "term/plain_text_screens.hpp"

namespace hiscat {
namespace {

// Two calls with the same text build equal screens, so a test can make the presented screen and
// the expected one separately. The text starts at row 3, column 4 of a cleared screen.
Screen screenWith(std::string_view text) {
  Screen screen;
  screen.clearScreen();
  screen.moveTo(3, 4);
  screen.writeText(text);
  return screen;
}

TEST(FrameScheduler, AFrameAWaitingKeyOutdatesIsHeldAsACopy) {
  FrameScheduler frames(std::make_unique<TerminalScreens>(GlyphMode::Utf8));
  // The reference renderer is given just the frames the scheduler should draw, in the same order,
  // so its output is the expected bytes.
  Renderer reference(GlyphMode::Utf8);
  {
    // The inner block destroys this screen before the flush, so a scheduler that kept only a
    // reference to it would fail here.
    const Screen gone = screenWith("abc");
    EXPECT_EQ(frames.present(gone, CursorShape::Block, true), "");
  }
  // The screen presented is gone; the held copy is still drawn.
  EXPECT_EQ(frames.flush(), reference.frame(screenWith("abc"), CursorShape::Block));
  EXPECT_EQ(frames.flush(), "");
}

TEST(FrameScheduler, ALaterFrameReplacesTheHeldOne) {
  FrameScheduler frames(std::make_unique<TerminalScreens>(GlyphMode::Utf8));
  Renderer reference(GlyphMode::Utf8);
  EXPECT_EQ(frames.present(screenWith("abc"), CursorShape::Hidden, true), "");
  // No key waits now, so this frame is drawn at once. The reference never saw "abc", so equal
  // bytes mean the replaced frame left no trace in the output.
  EXPECT_EQ(frames.present(screenWith("abd"), CursorShape::Hidden, false),
            reference.frame(screenWith("abd"), CursorShape::Hidden));
  EXPECT_EQ(frames.flush(), "");
  EXPECT_EQ(frames.repaint(), reference.repaint());
  EXPECT_EQ(frames.bell(), "\a");
}

TEST(FrameScheduler, PlainTextGetsEveryChangedScreenAndNoBell) {
  FrameScheduler frames(std::make_unique<PlainTextScreens>(GlyphMode::Utf8));
  // A key is waiting, yet the text comes back at once: the plain-text writer holds nothing, which
  // is why the flush below is empty.
  const std::string first = frames.present(screenWith("abc"), CursorShape::Block, true);
  EXPECT_EQ(first, PlainTextScreens::text(screenWith("abc"), GlyphMode::Utf8));
  EXPECT_EQ(frames.present(screenWith("abc"), CursorShape::Hidden, true), "");  // same text
  EXPECT_FALSE(frames.present(screenWith("abd"), CursorShape::Hidden, true).empty());
  EXPECT_EQ(frames.flush(), "");
  EXPECT_EQ(frames.repaint(), "");
  EXPECT_EQ(frames.bell(), "");
}

TEST(PlainTextScreens, TwentyFiveTrimmedLinesThenAFormFeedLine) {
  Screen screen;
  screen.setColors(14, 1);
  screen.clearScreen();
  screen.moveTo(1, 1);
  screen.writeText("top  ");
  screen.moveTo(24, 78);
  screen.writeText("end");
  std::string expected = "top\n";
  for (int row = 2; row <= 23; ++row) expected += "\n";
  // "end" starts at column 78, so 77 blanks lead it and it fills the row up to column 80. Only
  // trailing blanks are trimmed, as with "top  " above.
  expected += std::string(77, ' ') + "end\n";
  expected += "\n";  // row 25, never written
  expected += "\f\n";
  EXPECT_EQ(PlainTextScreens::text(screen, GlyphMode::Utf8), expected);
}

TEST(PlainTextScreens, GlyphsAsUtf8OrAsOneAsciiCharacterEach) {
  Screen screen;
  screen.clearScreen();
  screen.moveTo(1, 1);
  // ╔ ═ ╗ ║ ▒ ░ █ ┼ ☺ é, then a blank glyph (255) and a letter
  screen.writeText(
      std::string("\xc9\xcd\xbb\xba\xb1\xb0\xdb\xc5\x01\x82\xff"
                  "A"));
  const auto firstLine = [&](GlyphMode mode) {
    const std::string text = PlainTextScreens::text(screen, mode);
    return text.substr(0, text.find('\n'));
  };
  EXPECT_EQ(firstLine(GlyphMode::Utf8), "╔═╗║▒░█┼☺é A");
  // Corners and crossings become '+', the three shades all become '#', and a glyph with no ASCII
  // likeness becomes '?', so columns still line up.
  EXPECT_EQ(firstLine(GlyphMode::DecGraphics), "+-+|###+?? A");
}

}  // namespace
}  // namespace hiscat

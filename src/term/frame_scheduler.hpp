#pragma once
// When and how frames reach the output, without a descriptor: the back end
// writes the bytes these calls return.
//
// A writer turns screens into bytes for one kind of output. At a terminal a
// frame that a waiting key would put out of date at once is held back (a
// paste of many keys then costs one frame per read, not one per key); a
// writer that keeps a record of every screen (plain text) gets every frame.

#include <memory>
#include <optional>
#include <string>

#include "term/render.hpp"
#include "term/screen.hpp"
#include "term/terminal.hpp"

namespace hiscat {

class ScreenWriter {
 public:
  virtual ~ScreenWriter() = default;
  // The bytes that bring the output to `screen`; "" when it shows that already.
  virtual std::string frame(const Screen& screen, CursorShape cursor) = 0;
  // The last frame again, for an output that lost its picture.
  virtual std::string repaint() = 0;
  virtual std::string bell() = 0;
  // The cursor below the picture, for whoever writes next; "" where there is no cursor.
  virtual std::string stepBelow() { return {}; }
  // Whether a frame may be left out when a newer one follows at once.
  virtual bool mayHoldBack() const = 0;
};

// Escape sequences for a terminal, through the diffing Renderer.
class TerminalScreens final : public ScreenWriter {
 public:
  explicit TerminalScreens(GlyphMode mode) : renderer_(mode) {}
  std::string frame(const Screen& screen, CursorShape cursor) override { return renderer_.frame(screen, cursor); }
  std::string repaint() override { return renderer_.repaint(); }
  std::string bell() override { return "\a"; }
  std::string stepBelow() override { return renderer_.stepBelow(); }
  bool mayHoldBack() const override { return true; }

 private:
  Renderer renderer_;
};

class FrameScheduler {
 public:
  explicit FrameScheduler(std::unique_ptr<ScreenWriter> writer) : writer_(std::move(writer)) {}

  // The bytes for this frame now, or "" when it is held back because a key
  // waits. A held frame is kept as a copy: the screen need not outlive
  // the call.
  std::string present(const Screen& screen, CursorShape cursor, bool keyWaiting);
  // The frame held back, if any; "" otherwise. For leaving, and before a
  // stop, so that the last picture is the one shown.
  std::string flush();
  std::string repaint() { return writer_->repaint(); }
  std::string bell() { return writer_->bell(); }
  std::string stepBelow() { return writer_->stepBelow(); }

 private:
  std::unique_ptr<ScreenWriter> writer_;
  std::optional<Screen> held_;
  CursorShape heldCursor_ = CursorShape::Hidden;
};

}  // namespace hiscat

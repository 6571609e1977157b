/*
 * Keeps at most one frame back, the newest, so skipped screens never reach the writer.
 */
#include "term/frame_scheduler.hpp"

namespace hiscat {

std::string FrameScheduler::present(const Screen& screen, CursorShape cursor, bool keyWaiting) {
  if (keyWaiting && writer_->mayHoldBack()) {
    held_ = screen;
    heldCursor_ = cursor;
    return {};
  }
  // An older held frame must not be flushed after this one.
  held_.reset();
  return writer_->frame(screen, cursor);
}

std::string FrameScheduler::flush() {
  if (!held_) return {};
  std::string bytes = writer_->frame(*held_, heldCursor_);
  held_.reset();
  return bytes;
}

}  // namespace hiscat

#pragma once
// The bottom layer of the reader: the data as bytes, walked block by block
// from a source. The data is the file's bytes with NULs dropped, up to the
// physical end or the first Ctrl-Z; no block after the one holding a Ctrl-Z
// is asked for. A text that the layer above reads may span blocks and NULs:
// it is kept in place where it lies within one block, otherwise gathered in
// a buffer, and is never longer than MaxTextLength bytes (String too long).

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/failure.hpp"
#include "base/limits.hpp"
#include "data/byte_source.hpp"
#include "data/word_scans.hpp"

namespace hiscat {

class ByteBlocks {
 public:
  explicit ByteBlocks(ByteSource& source) : source_(source) {}
  ByteBlocks(const ByteBlocks&) = delete;
  ByteBlocks& operator=(const ByteBlocks&) = delete;

  // The next byte of data, or -1 at its end; not taken. Most bytes are
  // neither NUL nor Ctrl-Z and lie in the block already.
  int peek() {
    if (position_ != block_.size()) {
      const int byte = static_cast<unsigned char>(block_[position_]);
      if (byte != scan::Nul && byte != scan::CtrlZ) return byte;
    }
    return peekFurther();
  }
  // Takes the byte peek gave.
  void skip() { ++position_; }

  // Past the NULs here in the current block.
  void skipNulsInBlock() { moveTo(scan::pastNuls(here(), blockEnd())); }
  // Past the blanks, tabs and NULs here in the current block (NULs are no
  // data, so they do not end the run).
  void skipBlanksInBlock() { moveTo(scan::pastRun(here(), blockEnd(), scan::Nul, scan::Blank, scan::Tab)); }
  // Where a run of text from here ends in the current block: at a line end,
  // a NUL or a Ctrl-Z (lineRunEnd); also at a blank, a tab or a comma
  // (fieldRunEnd).
  std::size_t lineRunEnd() const { return offsetOf(scan::lineRunEnd(here(), blockEnd())); }
  std::size_t fieldRunEnd() const { return offsetOf(scan::fieldRunEnd(here(), blockEnd())); }

  // Passes over blanks, tabs and NULs, and line ends with takeLineEnds, for
  // at most MaxTextLength + 1 bytes: the next other byte, not taken, or -1
  // at the end of data, at a line end left in place, or past that limit.
  // Each line end taken calls lineTaken.
  template <typename OnLineEnd>
  int lookPastBlanks(bool takeLineEnds, OnLineEnd lineTaken);

  // The text being read: started here, then each stretch of the current
  // block that belongs to it (kept), then finished as a view. The view lies
  // in the block where it can outlive a look at the end of data (text that
  // runs up to its block's end is copied, because that look asks for the
  // next block), and stays valid until the next text is started.
  void startText() {
    text_.clear();
    pieceStart_ = position_;
    pieceEnd_ = position_;
  }
  void keep(std::size_t from, std::size_t to) {
    if (from != pieceEnd_) {
      movePieceToText();
      pieceStart_ = from;
    }
    pieceEnd_ = to;
  }
  std::string_view finishText() {
    skipNulsInBlock();
    if (text_.empty() && (position_ != block_.size() || ended_)) [[likely]] {
      const std::size_t length = pieceEnd_ - pieceStart_;
      if (length > MaxTextLength) raiseFailure(FailureNumber::StringTooLong);
      return {block_.data() + pieceStart_, length};
    }
    movePieceToText();
    return text_;
  }

  // The current block and the place in it, for the scans of the layer above
  // that read straight from the block.
  std::string_view block() const { return block_; }
  std::size_t position() const { return position_; }
  void moveTo(std::size_t position) { position_ = position; }
  // Every byte the source has given so far, NULs and all.
  std::size_t bytesRead() const { return bytesRead_; }

 private:
  const char* here() const { return block_.data() + position_; }
  const char* blockEnd() const { return block_.data() + block_.size(); }
  std::size_t offsetOf(const char* at) const { return static_cast<std::size_t>(at - block_.data()); }
  void moveTo(const char* at) { position_ = offsetOf(at); }
  int peekFurther();
  bool nextBlock();
  void endData();
  void movePieceToText();

  ByteSource& source_;
  std::string_view block_;
  std::size_t position_ = 0;
  bool ended_ = false;
  std::size_t bytesRead_ = 0;

  // The text being read: text_, then the piece of it that lies in the
  // current block, block_[pieceStart_, pieceEnd_).
  std::string text_;
  std::size_t pieceStart_ = 0;
  std::size_t pieceEnd_ = 0;
};

template <typename OnLineEnd>
int ByteBlocks::lookPastBlanks(bool takeLineEnds, OnLineEnd lineTaken) {
  constexpr std::size_t Limit = MaxTextLength + 1;
  // Each blank, tab, NUL and line end counts one against the limit.
  std::size_t looked = 0;
  while (looked < Limit) {
    if (position_ == block_.size() && !nextBlock()) return -1;
    const std::size_t room = std::min(block_.size() - position_, Limit - looked);
    const std::size_t runEnd = offsetOf(scan::pastRun(here(), here() + room, scan::Nul, scan::Blank, scan::Tab));
    if (runEnd != position_) {
      looked += runEnd - position_;
      position_ = runEnd;
      continue;
    }
    const int byte = static_cast<unsigned char>(block_[position_]);
    if (byte == scan::CtrlZ) {
      endData();
      return -1;
    }
    if (byte != scan::CarriageReturn && byte != scan::LineFeed) return byte;
    if (!takeLineEnds) return -1;
    skip();
    if (byte == scan::CarriageReturn && peek() == scan::LineFeed) skip();
    lineTaken();
    ++looked;
  }
  return -1;
}

}  // namespace hiscat

#include "data/byte_blocks.hpp"

namespace hiscat {

// Past NULs and into the next block where need be.
int ByteBlocks::peekFurther() {
  for (;;) {
    if (position_ == block_.size() && !nextBlock()) return -1;
    skipNulsInBlock();
    if (position_ == block_.size()) continue;
    const int byte = static_cast<unsigned char>(block_[position_]);
    if (byte == scan::CtrlZ) {
      endData();
      return -1;
    }
    return byte;
  }
}

bool ByteBlocks::nextBlock() {
  if (ended_) return false;
  // The block is about to be overwritten: what of the text lies in it goes
  // to the buffer first.
  movePieceToText();
  block_ = source_.nextBlock();
  bytesRead_ += block_.size();
  position_ = 0;
  pieceStart_ = 0;
  pieceEnd_ = 0;
  if (block_.empty()) ended_ = true;
  return !ended_;
}

// The block stays as it is, since text may still lie in it; only the
// bytes from here on are no longer data.
void ByteBlocks::endData() {
  ended_ = true;
  block_ = block_.substr(0, position_);
}

void ByteBlocks::movePieceToText() {
  const std::string_view piece = block_.substr(pieceStart_, pieceEnd_ - pieceStart_);
  if (piece.size() > MaxTextLength - text_.size()) raiseFailure(FailureNumber::StringTooLong);
  text_.append(piece);
  pieceStart_ = pieceEnd_;
}

}  // namespace hiscat

#include "data/data_reader.hpp"

#include <array>
#include <initializer_list>

#include "console/failure.hpp"

namespace hiscat {

namespace {

constexpr int LineFeed = 10;
constexpr int CarriageReturn = 13;
constexpr int Blank = 32;
constexpr int Comma = 44;

// The longest text a line or a field may hold.
constexpr std::size_t MaxTextLength = 32767;

void appendLimited(std::string& text, std::string_view bytes) {
  if (bytes.size() > MaxTextLength - text.size()) raiseFailure(FailureNumber::StringTooLong);
  text.append(bytes);
}

}  // namespace

// The bytes a run of plain text stops at: NUL and Ctrl-Z always, and the
// ones a caller names. A table, since runs are scanned byte by byte.
class StopBytes {
 public:
  constexpr StopBytes(std::initializer_list<int> bytes) {
    member_[0] = true;
    member_[DataReader::CtrlZ] = true;
    for (const int byte : bytes) member_[static_cast<std::size_t>(byte)] = true;
  }
  constexpr bool holds(char c) const { return member_[static_cast<unsigned char>(c)]; }

 private:
  std::array<bool, 256> member_{};
};

namespace {

constexpr StopBytes LineBreaks{CarriageReturn, LineFeed};
constexpr StopBytes FieldBreaks{Comma, Blank, CarriageReturn, LineFeed};

}  // namespace

// ---- The walk over the blocks -----------------------------------------------

// Past NULs and into the next block where need be.
int DataReader::peekFurther() {
  for (;;) {
    if (position_ == block_.size() && !nextBlock()) return -1;
    const int byte = static_cast<unsigned char>(block_[position_]);
    if (byte == CtrlZ) {
      endData();
      return -1;
    }
    if (byte != 0) return byte;
    ++position_;
  }
}

bool DataReader::nextBlock() {
  if (ended_) return false;
  // The block is about to be overwritten: what of the text lies in it goes
  // to the buffer first.
  movePieceToText();
  block_ = source_.nextBlock();
  position_ = 0;
  pieceStart_ = 0;
  pieceEnd_ = 0;
  if (block_.empty()) ended_ = true;
  return !ended_;
}

// The block stays as it is, since text may still lie in it; only the
// bytes from here on are no longer data.
void DataReader::endData() {
  ended_ = true;
  block_ = block_.substr(0, position_);
}

// Where, in the current block, the run from here up to the first stop byte
// ends.
inline std::size_t DataReader::runEnd(const StopBytes& stops) const {
  const char* const start = block_.data();
  const char* const end = start + block_.size();
  const char* at = start + position_;
  while (at != end && !stops.holds(*at)) ++at;
  return static_cast<std::size_t>(at - start);
}

// ---- The text being read ----------------------------------------------------

void DataReader::startText() {
  text_.clear();
  pieceStart_ = position_;
  pieceEnd_ = position_;
}

// The bytes block_[from, to) belong to the text, after what it holds.
inline void DataReader::keep(std::size_t from, std::size_t to) {
  if (from != pieceEnd_) {
    movePieceToText();
    pieceStart_ = from;
  }
  pieceEnd_ = to;
}

void DataReader::movePieceToText() {
  appendLimited(text_, block_.substr(pieceStart_, pieceEnd_ - pieceStart_));
  pieceStart_ = pieceEnd_;
}

// The text read, as a view that outlives a look at the end of data: text
// that lies in place up to the end of its block is copied, because that look
// asks for the next block.
inline std::string_view DataReader::finishText() {
  while (position_ != block_.size() && block_[position_] == 0) ++position_;
  if (text_.empty() && (position_ != block_.size() || ended_)) [[likely]] {
    if (pieceEnd_ - pieceStart_ > MaxTextLength) raiseFailure(FailureNumber::StringTooLong);
    return block_.substr(pieceStart_, pieceEnd_ - pieceStart_);
  }
  movePieceToText();
  return text_;
}

// ---- Lines and fields -------------------------------------------------------

// A line ends at a carriage return, which takes one line feed after it
// along. A carriage return right after a line feed of the line's own text
// is part of the text, so a file with line feeds alone is one line.
std::string_view DataReader::nextLine() {
  startText();
  bool afterLineFeed = false;
  for (;;) {
    const std::size_t end = runEnd(LineBreaks);
    if (end != position_) {
      keep(position_, end);
      position_ = end;
      afterLineFeed = false;
    }
    const int byte = peek();
    if (byte < 0) break;
    if (byte == CarriageReturn && !afterLineFeed) {
      skip();
      if (peek() == LineFeed) skip();
      break;
    }
    if (byte == CarriageReturn || byte == LineFeed) {
      keep(position_, position_ + 1);
      skip();
      afterLineFeed = byte == LineFeed;
    }
  }
  return finishText();
}

// After a blank that ended a field, further blanks and then one comma or
// one line end belong to the same separator.
inline void DataReader::skipAfterBlank() {
  while (peek() == Blank) skip();
  const int next = peek();
  if (next == Comma) {
    skip();
  } else if (next == CarriageReturn) {
    skip();
    if (peek() == LineFeed) skip();
  }
}

// Blanks before a field are skipped. A field runs up to a comma, a blank, a
// carriage return or the end of data; the separator is taken along. A line
// feed stays in the text, and a carriage return right after it is dropped
// without ending the field.
std::string_view DataReader::nextField() {
  startText();
  int byte = peek();
  while (byte == Blank) {
    skip();
    byte = peek();
  }
  if (byte < 0) raiseFailure(FailureNumber::InputPastEndOfFile);
  bool afterLineFeed = false;
  for (;;) {
    const std::size_t end = runEnd(FieldBreaks);
    if (end != position_) {
      keep(position_, end);
      position_ = end;
      afterLineFeed = false;
    }
    switch (peek()) {
      case -1:
        return finishText();
      case Comma:
        skip();
        return finishText();
      case Blank:
        skip();
        skipAfterBlank();
        return finishText();
      case CarriageReturn:
        skip();
        if (afterLineFeed) {
          afterLineFeed = false;
          continue;
        }
        if (peek() == LineFeed) skip();
        return finishText();
      case LineFeed:
        keep(position_, position_ + 1);
        skip();
        afterLineFeed = true;
        continue;
      default:
        continue;  // more text after NULs or in the next block
    }
  }
}

}  // namespace hiscat

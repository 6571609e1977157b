#include "data/data_reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "base/failure.hpp"
#include "base/limits.hpp"
#include "base/number_parse.hpp"

namespace hiscat {

namespace {

constexpr int Tab = 9;
constexpr int LineFeed = 10;
constexpr int CarriageReturn = 13;
constexpr int Blank = 32;
constexpr int Comma = 44;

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
constexpr StopBytes FieldBreaks{Comma, Blank, Tab, CarriageReturn, LineFeed};

// Runs of NULs, blanks and plain text can be as long as the file (a sparse
// file is all NULs), so they are passed over a word at a time.
using Word = std::uint64_t;
constexpr Word Ones = 0x0101010101010101;
constexpr Word HighBits = 0x8080808080808080;

Word load(const char* at) {
  Word word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The high bit of each byte of the word that is zero, and of no other.
constexpr Word zeroBytes(Word word) { return ~(((word & ~HighBits) + ~HighBits) | word) & HighBits; }

// Whether each of the eight bytes is one of a, b and c.
constexpr bool allOf(Word word, int a, int b, int c) {
  const Word within = zeroBytes(word ^ (Ones * static_cast<Word>(a))) |
                      zeroBytes(word ^ (Ones * static_cast<Word>(b))) | zeroBytes(word ^ (Ones * static_cast<Word>(c)));
  return within == HighBits;
}

// The first byte from `at` on that is not NUL, or `end`. Four words a step,
// so that a block of NULs goes by at the speed of memory.
const char* pastNuls(const char* at, const char* end) {
  // Most calls stand on text already.
  if (at == end || *at != 0) return at;
  while (end - at >= 32) {
    if ((load(at) | load(at + 8) | load(at + 16) | load(at + 24)) != 0) break;
    at += 32;
  }
  while (end - at >= 8 && load(at) == 0) at += 8;
  while (at != end && *at == 0) ++at;
  return at;
}

// The first byte from `at` on that is none of a, b and c, or `end`.
const char* pastRun(const char* at, const char* end, int a, int b, int c) {
  // Most runs are a blank or two: the words only after the first eight.
  for (int i = 0; i < 8; ++i) {
    if (at == end || (*at != a && *at != b && *at != c)) return at;
    ++at;
  }
  while (end - at >= 8 && allOf(load(at), a, b, c)) at += 8;
  while (at != end && (*at == a || *at == b || *at == c)) ++at;
  return at;
}

// Of a word: the high bit of each byte below the limit. The lowest one
// marked is exact, the first such byte in the data's order (a borrow only
// marks bytes after it); the words are in the data's order on a
// little-endian machine.
constexpr bool WordsInDataOrder = std::endian::native == std::endian::little;
constexpr Word bytesBelow(Word word, int limit) { return (word - Ones * static_cast<Word>(limit)) & ~word & HighBits; }
// The high bit of each byte that equals the byte given.
constexpr Word bytesEqual(Word word, int byte) { return zeroBytes(word ^ (Ones * static_cast<Word>(byte))); }

}  // namespace

// ---- The walk over the blocks -----------------------------------------------

// Past NULs and into the next block where need be.
int DataReader::peekFurther() {
  for (;;) {
    if (position_ == block_.size() && !nextBlock()) return -1;
    skipNuls();
    if (position_ == block_.size()) continue;
    const int byte = static_cast<unsigned char>(block_[position_]);
    if (byte == CtrlZ) {
      endData();
      return -1;
    }
    return byte;
  }
}

// Past the NULs that stand here in the current block.
inline void DataReader::skipNuls() {
  const char* const start = block_.data();
  position_ = static_cast<std::size_t>(pastNuls(start + position_, start + block_.size()) - start);
}

// Past the blanks, tabs and NULs that stand here in the current block (NULs
// are no data, so they do not end the run).
inline void DataReader::skipBlanks() {
  const char* const start = block_.data();
  position_ = static_cast<std::size_t>(pastRun(start + position_, start + block_.size(), 0, Blank, Tab) - start);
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

// The same for the line breaks, which are all control bytes: a line is
// mostly text, so it is passed over eight bytes at a time while none of
// them is below a blank, and the first one below lands on its byte at once;
// a control byte that breaks no line (a tab) is stepped over and the words
// go on after it.
inline std::size_t DataReader::lineRunEnd() const {
  const char* const start = block_.data();
  const char* const end = start + block_.size();
  const char* at = start + position_;
  for (;;) {
    while (end - at >= 8) {
      const Word below = bytesBelow(load(at), Blank);
      if (below != 0) {
        if constexpr (WordsInDataOrder) at += std::countr_zero(below) / 8;
        break;
      }
      at += 8;
    }
    // At most eight bytes here, one of them below a blank, before the
    // words go on.
    const char* const stretch = end - at > 8 ? at + 8 : end;
    while (at != stretch && !LineBreaks.holds(*at)) ++at;
    if (at == end || LineBreaks.holds(*at)) break;
  }
  return static_cast<std::size_t>(at - start);
}

// The same for a field's run: up to a byte that is a blank or below, or a
// comma.
inline std::size_t DataReader::fieldRunEnd() const {
  const char* const start = block_.data();
  const char* const end = start + block_.size();
  const char* at = start + position_;
  while (end - at >= 8) {
    const Word word = load(at);
    const Word stops = bytesBelow(word, Blank + 1) | bytesEqual(word, Comma);
    if (stops != 0) {
      if constexpr (WordsInDataOrder) at += std::countr_zero(stops) / 8;
      break;
    }
    at += 8;
  }
  while (at != end && !FieldBreaks.holds(*at)) ++at;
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
  skipNuls();
  if (text_.empty() && (position_ != block_.size() || ended_)) [[likely]] {
    const std::size_t length = pieceEnd_ - pieceStart_;
    if (length > MaxTextLength) raiseFailure(FailureNumber::StringTooLong);
    return {block_.data() + pieceStart_, length};
  }
  movePieceToText();
  return text_;
}

// ---- Lines and fields -------------------------------------------------------

bool DataReader::isBlankLine(std::string_view line) {
  const char* const end = line.data() + line.size();
  return pastRun(line.data(), end, Blank, Tab, Blank) == end;
}

// Takes the line end at hand: a carriage return takes one line feed after
// it along.
inline void DataReader::takeLineEnd(int byte) {
  skip();
  if (byte == CarriageReturn && peek() == LineFeed) skip();
  ++line_;
}

// Passes over blanks, tabs and NULs, and line ends with takeLineEnds, for
// at most MaxTextLength bytes: the next other byte, not taken, or -1 at the
// end of data, at a line end left in place, or past the limit.
int DataReader::lookPastBlanks(bool takeLineEnds) {
  // Each blank, tab, NUL and line end counts one against the limit.
  std::size_t looked = 0;
  while (looked <= MaxTextLength) {
    if (position_ == block_.size() && !nextBlock()) return -1;
    const char* const start = block_.data();
    const std::size_t room = std::min(block_.size() - position_, MaxTextLength + 1 - looked);
    const std::size_t runEnd =
        static_cast<std::size_t>(pastRun(start + position_, start + position_ + room, 0, Blank, Tab) - start);
    if (runEnd != position_) {
      looked += runEnd - position_;
      position_ = runEnd;
      continue;
    }
    const int byte = static_cast<unsigned char>(block_[position_]);
    if (byte == CtrlZ) {
      endData();
      return -1;
    }
    if (byte == CarriageReturn || byte == LineFeed) {
      if (!takeLineEnds) return -1;
      takeLineEnd(byte);
      ++looked;
    } else {
      return byte;
    }
  }
  return -1;
}

std::optional<int> DataReader::lineOfNextRow() {
  if (lookPastBlanks(true) < 0) return std::nullopt;
  return line_;
}

bool DataReader::moreOnLine() { return lookPastBlanks(false) >= 0; }

// Where the data goes on past a line end at `at`, when the line end and the
// byte after it lie in the block and that byte is no NUL (NULs may hide an
// LF that belongs to a CR); 0 otherwise, and when no line ends there.
inline std::size_t DataReader::pastLineEnd(std::size_t at) const {
  std::size_t after = at + 1;
  if (block_[at] == CarriageReturn) {
    if (after < block_.size() && block_[after] == LineFeed) ++after;
  } else if (block_[at] != LineFeed) {
    return 0;
  }
  return after < block_.size() && block_[after] != 0 ? after : 0;
}

// A line ends at CR LF, at a lone CR and at a lone LF.
std::string_view DataReader::nextLine() {
  // Most lines are text up to a line end, inside the block, with more data
  // after it: handed out in place at once.
  const std::size_t lineEnd = lineRunEnd();
  if (lineEnd - position_ <= MaxTextLength && lineEnd + 1 < block_.size()) {
    if (const std::size_t after = pastLineEnd(lineEnd); after != 0) {
      const std::string_view line = block_.substr(position_, lineEnd - position_);
      position_ = after;
      ++line_;
      return line;
    }
  }
  startText();
  for (;;) {
    const std::size_t end = lineRunEnd();
    if (end != position_) {
      keep(position_, end);
      position_ = end;
    }
    const int byte = peek();
    if (byte < 0) break;
    if (byte == CarriageReturn || byte == LineFeed) {
      takeLineEnd(byte);
      break;
    }
  }
  return finishText();
}

std::optional<std::string_view> DataReader::nextPlainRow() {
  if (position_ == block_.size() || static_cast<unsigned char>(block_[position_]) <= Blank) return std::nullopt;
  const std::size_t lineEnd = lineRunEnd();
  if (lineEnd - position_ > MaxTextLength || lineEnd + 1 >= block_.size()) return std::nullopt;
  // A Ctrl-Z next would make this line the last, whose text the counting
  // pass keeps.
  const std::size_t after = pastPlainRowEnd(lineEnd);
  if (after == 0) return std::nullopt;
  const std::string_view line = block_.substr(position_, lineEnd - position_);
  position_ = after;
  ++line_;
  return line;
}

// The plain number at `from`: where it stops, or 0 when none stands there
// or it runs to the block's end.
inline std::size_t DataReader::readPlainAt(std::size_t from, float& value) const {
  const char* const start = block_.data();
  const char* const end = start + block_.size();
  const char* const stop = readPlainNumber(start + from, end, value);
  return stop == nullptr || stop == end ? 0 : static_cast<std::size_t>(stop - start);
}

// Where the data goes on after the line end at `at`, as plainRowEnd asks.
inline std::size_t DataReader::pastPlainRowEnd(std::size_t at) const {
  const std::size_t after = pastLineEnd(at);
  return after == 0 || block_[after] == CtrlZ ? 0 : after;
}

// Read up to the first byte that no plain number holds, which must end the
// line: most other lines are given up after a few bytes.
bool DataReader::nextPlainNumber(float& value) {
  float read = 0.0f;
  const std::size_t end = readPlainAt(position_, read);
  if (end == 0) return false;
  const std::size_t after = pastPlainRowEnd(end);
  if (after == 0) return false;
  value = read;
  position_ = after;
  ++line_;
  return true;
}

bool DataReader::nextPlainPair(float& x, float& y) {
  float readX = 0.0f;
  float readY = 0.0f;
  const std::size_t xEnd = readPlainAt(position_, readX);
  if (xEnd == 0) return false;
  const char separator = block_[xEnd];
  if (separator != Blank && separator != Tab && separator != Comma) return false;
  const std::size_t yEnd = readPlainAt(xEnd + 1, readY);
  if (yEnd == 0) return false;
  const std::size_t after = pastPlainRowEnd(yEnd);
  if (after == 0) return false;
  x = readX;
  y = readY;
  position_ = after;
  ++line_;
  return true;
}

// After a blank that ended a field, further blanks and then one comma or
// one line end belong to the same separator.
inline void DataReader::skipAfterBlank() {
  int next = peek();
  while (next == Blank || next == Tab) {
    skipBlanks();
    next = peek();
  }
  if (next == Comma) {
    skip();
  } else if (next == CarriageReturn || next == LineFeed) {
    takeLineEnd(next);
  }
}

// Blanks and tabs before a field are skipped. A field runs up to a comma, a
// blank or tab, a line end or the end of data; the separator is taken
// along.
std::string_view DataReader::nextField() {
  // Most fields are a number up to a line end, a comma or one blank before
  // the next field, inside the block, with more data after it: handed out
  // in place at once.
  if (position_ != block_.size() && !FieldBreaks.holds(block_[position_])) {
    const std::size_t fieldEnd = fieldRunEnd();
    if (fieldEnd - position_ <= MaxTextLength && fieldEnd + 1 < block_.size()) {
      const char separator = block_[fieldEnd];
      std::size_t after = 0;
      bool newLine = false;
      if (separator == Comma) {
        if (block_[fieldEnd + 1] != 0) after = fieldEnd + 1;
      } else if (separator == Blank || separator == Tab) {
        if (!FieldBreaks.holds(block_[fieldEnd + 1])) after = fieldEnd + 1;
      } else {
        after = pastLineEnd(fieldEnd);
        newLine = true;
      }
      if (after != 0) {
        const std::string_view field = block_.substr(position_, fieldEnd - position_);
        position_ = after;
        if (newLine) ++line_;
        return field;
      }
    }
  }
  return nextFieldAfterBreaks();
}

// A field that does not lie plainly in the block: blanks before it, NULs or
// a block's end in it, or a separator of more than one byte after it.
std::string_view DataReader::nextFieldAfterBreaks() {
  startText();
  int byte = peek();
  while (byte == Blank || byte == Tab) {
    skipBlanks();
    byte = peek();
  }
  if (byte < 0) raiseFailure(FailureNumber::InputPastEndOfFile);
  for (;;) {
    const std::size_t end = fieldRunEnd();
    if (end != position_) {
      keep(position_, end);
      position_ = end;
    }
    switch (byte = peek()) {
      case -1: return finishText();
      case Comma: skip(); return finishText();
      case Blank:
      case Tab:
        skip();
        skipAfterBlank();
        return finishText();
      case CarriageReturn:
      case LineFeed: takeLineEnd(byte); return finishText();
      default: continue;  // more text after NULs or in the next block
    }
  }
}

}  // namespace hiscat

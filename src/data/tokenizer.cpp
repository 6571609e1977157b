#include "data/tokenizer.hpp"

#include "base/number_parse.hpp"

namespace hiscat {

using scan::Blank;
using scan::CarriageReturn;
using scan::Comma;
using scan::CtrlZ;
using scan::LineFeed;
using scan::Tab;

// ---- The stream's tokens ----------------------------------------------------

// Takes the line end at hand: a carriage return takes one line feed after
// it along.
inline void Tokenizer::takeLineEnd(int byte) {
  bytes_.skip();
  if (byte == CarriageReturn && bytes_.peek() == LineFeed) bytes_.skip();
  ++line_;
}

Token::Kind Tokenizer::nextKind() {
  switch (bytes_.peek()) {
    case -1: return Token::Kind::End;
    case Blank:
    case Tab: return Token::Kind::Blank;
    case Comma: return Token::Kind::Separator;
    case CarriageReturn:
    case LineFeed: return Token::Kind::LineEnd;
    default: return Token::Kind::Text;
  }
}

Token Tokenizer::next() {
  const int line = line_;
  const int byte = bytes_.peek();
  switch (byte) {
    case -1: return {Token::Kind::End, {}, line};
    case Blank:
    case Tab: do { bytes_.skipBlanksInBlock();
      } while (bytes_.peek() == Blank || bytes_.peek() == Tab);
      return {Token::Kind::Blank, {}, line};
    case Comma: bytes_.skip(); return {Token::Kind::Separator, {}, line};
    case CarriageReturn:
    case LineFeed: takeLineEnd(byte); return {Token::Kind::LineEnd, {}, line};
    default: return {Token::Kind::Text, text(), line};
  }
}

// A Text token: a run up to a blank, a comma, a line end or the end of
// data, across NULs and blocks.
std::string_view Tokenizer::text() {
  bytes_.startText();
  for (;;) {
    const std::size_t end = bytes_.fieldRunEnd();
    if (end != bytes_.position()) {
      bytes_.keep(bytes_.position(), end);
      bytes_.moveTo(end);
    }
    switch (bytes_.peek()) {
      case -1:
      case Comma:
      case Blank:
      case Tab:
      case CarriageReturn:
      case LineFeed: return bytes_.finishText();
      default: continue;  // more text after NULs or in the next block
    }
  }
}

// ---- Lines ------------------------------------------------------------------

Token Tokenizer::nextLine() {
  const int line = line_;
  // Most lines are text up to a line end, inside the block, with more data
  // after it: handed out in place at once.
  const std::size_t start = bytes_.position();
  const std::size_t lineEnd = bytes_.lineRunEnd();
  if (lineEnd - start <= MaxTextLength && lineEnd + 1 < bytes_.block().size()) {
    if (const std::size_t after = pastLineEnd(lineEnd); after != 0) {
      bytes_.moveTo(after);
      ++line_;
      return {Token::Kind::Text, bytes_.block().substr(start, lineEnd - start), line};
    }
  }
  if (bytes_.peek() < 0) return {Token::Kind::End, {}, line};
  bytes_.startText();
  for (;;) {
    const std::size_t end = bytes_.lineRunEnd();
    if (end != bytes_.position()) {
      bytes_.keep(bytes_.position(), end);
      bytes_.moveTo(end);
    }
    const int byte = bytes_.peek();
    if (byte < 0) break;
    if (byte == CarriageReturn || byte == LineFeed) {
      takeLineEnd(byte);
      break;
    }
  }
  return {Token::Kind::Text, bytes_.finishText(), line};
}

void Tokenizer::skipLine() {
  for (;;) {
    bytes_.moveTo(bytes_.lineRunEnd());
    const int byte = bytes_.peek();
    if (byte < 0) return;
    if (byte == CarriageReturn || byte == LineFeed) {
      takeLineEnd(byte);
      return;
    }
    // Text after NULs or in the next block: the run goes on.
  }
}

bool isBlankLine(std::string_view line) {
  const char* const end = line.data() + line.size();
  return scan::pastRun(line.data(), end, Blank, Tab, Blank) == end;
}

// ---- The plain paths --------------------------------------------------------

std::optional<std::string_view> Tokenizer::nextPlainLine() {
  const std::string_view block = bytes_.block();
  const std::size_t start = bytes_.position();
  if (start == block.size() || static_cast<unsigned char>(block[start]) <= Blank) return std::nullopt;
  const std::size_t lineEnd = bytes_.lineRunEnd();
  if (lineEnd - start > MaxTextLength || lineEnd + 1 >= block.size()) return std::nullopt;
  // A Ctrl-Z next would make this line the last, whose text the counting
  // pass keeps.
  const std::size_t after = pastPlainRowEnd(lineEnd);
  if (after == 0) return std::nullopt;
  bytes_.moveTo(after);
  ++line_;
  return block.substr(start, lineEnd - start);
}

// The plain number at `from`: where it stops, or 0 when none stands there
// or it runs to the block's end.
inline std::size_t Tokenizer::readPlainAt(std::size_t from, float& value) const {
  const std::string_view block = bytes_.block();
  const char* const start = block.data();
  const char* const end = start + block.size();
  const char* const stop = readPlainNumber(start + from, end, value);
  return stop == nullptr || stop == end ? 0 : static_cast<std::size_t>(stop - start);
}

// Where the data goes on after the line end at `at`, as pastLineEnd finds
// it, when a Ctrl-Z does not stand there.
inline std::size_t Tokenizer::pastPlainRowEnd(std::size_t at) const {
  const std::size_t after = pastLineEnd(at);
  return after == 0 || bytes_.block()[after] == CtrlZ ? 0 : after;
}

// Read up to the first byte that no plain number holds, which must end the
// line: most other lines are given up after a few bytes.
bool Tokenizer::nextPlainNumber(float& value) {
  float read = 0.0f;
  const std::size_t end = readPlainAt(bytes_.position(), read);
  if (end == 0) return false;
  const std::size_t after = pastPlainRowEnd(end);
  if (after == 0) return false;
  value = read;
  bytes_.moveTo(after);
  ++line_;
  return true;
}

bool Tokenizer::nextPlainPair(float& x, float& y) {
  float readX = 0.0f;
  float readY = 0.0f;
  const std::size_t xEnd = readPlainAt(bytes_.position(), readX);
  if (xEnd == 0) return false;
  const char separator = bytes_.block()[xEnd];
  if (separator != Blank && separator != Tab && separator != Comma) return false;
  const std::size_t yEnd = readPlainAt(xEnd + 1, readY);
  if (yEnd == 0) return false;
  const std::size_t after = pastPlainRowEnd(yEnd);
  if (after == 0) return false;
  x = readX;
  y = readY;
  bytes_.moveTo(after);
  ++line_;
  return true;
}

// ---- Looking on -------------------------------------------------------------

std::optional<int> Tokenizer::lineOfNextRow() {
  if (bytes_.lookPastBlanks(true, [this] { ++line_; }) < 0) return std::nullopt;
  return line_;
}

bool Tokenizer::moreOnLine() {
  return bytes_.lookPastBlanks(false, [] {}) >= 0;
}

// ---- The columns of a table -------------------------------------------------

namespace {

constexpr char Quote = '"';

bool isBlankByte(char c) { return c == ' ' || c == '\t'; }
bool isMarkSeparator(char c) { return c == ',' || c == ';'; }

}  // namespace

void ColumnFields::cut(std::string_view line, std::optional<char> delimiter, int wanted) {
  places_.clear();
  fields_.clear();
  unquoted_.clear();
  const bool blanksSeparate = !delimiter || isBlankByte(*delimiter);
  const auto breaks = [&](char c) { return delimiter ? c == *delimiter : isBlankByte(c) || isMarkSeparator(c); };
  std::size_t at = 0;
  const auto skipBlanks = [&] {
    if (delimiter && isBlankByte(*delimiter)) return;
    while (at < line.size() && isBlankByte(line[at])) ++at;
  };
  skipBlanks();
  bool more = at < line.size();
  while (more && static_cast<int>(places_.size()) < wanted) {
    if (at < line.size() && line[at] == Quote) {
      // From the opening quote to the closing one; what follows it up to
      // the separator is dropped.
      const std::size_t start = ++at;
      std::size_t close = line.find(Quote, start);
      if (close == std::string_view::npos || close + 1 >= line.size() || line[close + 1] != Quote) {
        places_.push_back({false, start, (close == std::string_view::npos ? line.size() : close) - start});
      } else {
        const std::size_t from = unquoted_.size();
        for (close = start; close < line.size(); ++close) {
          if (line[close] == Quote) {
            if (close + 1 < line.size() && line[close + 1] == Quote) {
              ++close;
            } else {
              break;
            }
          }
          unquoted_ += line[close];
        }
        places_.push_back({true, from, unquoted_.size() - from});
      }
      at = close == std::string_view::npos ? line.size() : close + 1;
      while (at < line.size() && !breaks(line[at])) ++at;
    } else {
      const std::size_t start = at;
      while (at < line.size() && !breaks(line[at])) ++at;
      places_.push_back({false, start, at - start});
    }
    // The separator after the field, and whether a field follows it.
    if (delimiter) {
      more = at < line.size();
      if (more) ++at;
      skipBlanks();
      continue;
    }
    const std::size_t before = at;
    skipBlanks();
    if (at < line.size() && isMarkSeparator(line[at])) {
      ++at;
      skipBlanks();
      more = true;
      continue;
    }
    more = at < line.size() && at != before && blanksSeparate;
  }
  for (const Place& place : places_) {
    const std::string_view from = place.unquoted ? std::string_view(unquoted_) : line;
    fields_.push_back(from.substr(place.start, place.length));
  }
}

}  // namespace hiscat

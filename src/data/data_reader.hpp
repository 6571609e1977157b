#pragma once
// The data file as the loader reads it: lines for the counting pass, numeric
// fields for the value pass, both cut by one set of rules over one walk of
// the source's blocks.
//
// The data is the file's bytes with NULs dropped, up to the physical end or
// the first Ctrl-Z; no block after the one holding a Ctrl-Z is asked for.
// Lines end at CR LF, at a lone CR and at a lone LF, in every file. A tab
// counts as a blank.
// A line or field is handed out as a view: into the source's block where its
// text lies within one, otherwise into the reader's own buffer. The view
// stays valid until the next nextLine or nextField; atEnd leaves it valid.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "data/byte_source.hpp"

namespace hiscat {

class StopBytes;

class DataReader {
 public:
  static constexpr int CtrlZ = 26;  // the end of data wherever it stands

  explicit DataReader(ByteSource& source) : source_(source) {}
  DataReader(const DataReader&) = delete;
  DataReader& operator=(const DataReader&) = delete;

  bool atEnd() { return peek() < 0; }

  // The next line's text, its line end taken. Not at the end of data.
  std::string_view nextLine();
  // A line holding nothing but blanks and tabs ends the rows.
  static bool isBlankLine(std::string_view line);
  // The next line as nextLine takes it, when it is plainly a row and not the
  // last of the data: it starts with a byte above a blank and lies in the
  // current block, with data after it there other than Ctrl-Z. Otherwise
  // nothing is taken.
  std::optional<std::string_view> nextPlainRow();
  // The same for the rest of a line that is one plain number
  // (readPlainNumber), taken only then: as nextField would cut it, that
  // rest is one field.
  bool nextPlainNumber(float& value);
  // The same for the rest of a line that is two plain numbers with one
  // blank, tab or comma between them: two fields as nextField cuts them.
  bool nextPlainPair(float& x, float& y);

  // The line the reader stands on: 1, and one more for each line end taken.
  int line() const { return line_; }
  // Looks on without taking any text, over at most 32768 bytes of blanks,
  // tabs and NULs, for notes on what was left unread. After a blank line:
  // the line of the next line that is not blank, if one is found. After a
  // field: whether another field follows on the same line.
  std::optional<int> lineOfNextRow();
  bool moreOnLine();

  // The next numeric field's text, with the separator that ends it taken.
  // Finding only blanks, or nothing, before the end of data is reading past
  // the end of the file (Input past end of file).
  std::string_view nextField();

 private:
  // The next byte of data, or -1 at its end; not consumed. Most bytes are
  // neither NUL nor Ctrl-Z and lie in the block already.
  int peek() {
    if (position_ != block_.size()) {
      const int byte = static_cast<unsigned char>(block_[position_]);
      if (byte != 0 && byte != CtrlZ) return byte;
    }
    return peekFurther();
  }
  int peekFurther();
  void skip() { ++position_; }
  void skipNuls();
  void skipBlanks();
  bool nextBlock();
  void endData();

  std::string_view nextFieldAfterBreaks();
  void takeLineEnd(int byte);
  std::size_t pastLineEnd(std::size_t at) const;
  std::size_t readPlainAt(std::size_t from, float& value) const;
  std::size_t pastPlainRowEnd(std::size_t at) const;
  int lookPastBlanks(bool takeLineEnds);

  std::size_t lineRunEnd() const;
  std::size_t fieldRunEnd() const;
  void startText();
  void keep(std::size_t from, std::size_t to);
  void movePieceToText();
  std::string_view finishText();
  void skipAfterBlank();

  ByteSource& source_;
  std::string_view block_;
  std::size_t position_ = 0;
  bool ended_ = false;
  int line_ = 1;

  // The text being read: text_, then the piece of it that lies in the
  // current block, block_[pieceStart_, pieceEnd_).
  std::string text_;
  std::size_t pieceStart_ = 0;
  std::size_t pieceEnd_ = 0;
};

}  // namespace hiscat

#pragma once
// The middle layer of the reader: the data's bytes as tokens, each with the
// line it stands on. Lines count from 1, as a text editor shows them, and
// end at CR LF, at a lone CR and at a lone LF, in every file. A tab counts
// as a blank.
//
// The stream's rules cut a line into Text (a run up to a blank, a comma or
// a line end), Blank (a run of blanks and tabs), Separator (a comma) and
// LineEnd; End stands at the end of data. The line rule takes the rest of a
// line as one Text token and its line end with it. The rules of a table's
// columns cut a line already read (ColumnFields).
//
// The common rows, a line that is plainly one or two numbers, are read
// straight from the block by the plain paths, which take exactly what the
// tokens would.
//
// A new way of reading is a rule here, never a reader beside this one: a
// mark before the data's first byte is the byte layer's to pass over; a
// table's separator, given or found from its first lines, is ColumnFields'
// delimiter; a quote open at a line end keeps the line rule from ending the
// line there. A piece of a file cut at a line end reads as a file of its
// own whose lines count on from where the piece starts.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/byte_blocks.hpp"
#include "data/byte_order_mark.hpp"
#include "data/byte_source.hpp"

namespace hiscat {

struct Token {
  enum class Kind : std::uint8_t { Text, Blank, Separator, LineEnd, End };
  Kind kind = Kind::End;
  // A Text token's bytes: a view into the block or into the reader's own
  // buffer, valid until the next token is taken.
  std::string_view text = {};
  int line = 0;
};

class Tokenizer {
 public:
  // A byte-order mark that starts the data is no part of it.
  explicit Tokenizer(ByteSource& source, bool startsTheFile = true)
      : unmarked_(source, startsTheFile), bytes_(unmarked_) {}

  // The line the reader stands on: 1, and one more for each line end taken.
  int line() const { return line_; }
  bool atEnd() { return bytes_.peek() < 0; }
  // The bytes the source has given so far.
  std::size_t bytesRead() const { return bytes_.bytesRead(); }

  // The next token by the stream's rules, and the kind it will have
  // without taking it.
  Token next();
  Token::Kind nextKind();

  // The line rule: the rest of the line as one Text token, its line end
  // taken along; an End token at the end of data. The text stays valid
  // past a look at the end of data (atEnd).
  Token nextLine();
  // The rest of the line and its line end passed over, however long: no
  // text of it is kept.
  void skipLine();

  // The plain paths. nextPlainLine: the next line as nextLine takes it,
  // when it is plainly a row and not the last of the data: it starts with a
  // byte above a blank and lies in the current block, with data after it
  // there other than Ctrl-Z. nextPlainNumber and nextPlainPair: the rest of
  // a line that is one plain number (readPlainNumber), or two with one
  // blank, tab or comma between them, each a Text token by the stream's
  // rules, on the same terms. Otherwise nothing is taken.
  std::optional<std::string_view> nextPlainLine();
  // nextPlainField: a Text token by the stream's rules and the separator
  // after it (a comma, one blank before more text, or a line end), when both
  // lie plainly in the block with data after them.
  bool nextPlainField(std::string_view& text);
  bool nextPlainNumber(float& value);
  bool nextPlainPair(float& x, float& y);

  // Looks on without taking any text, over at most 32768 bytes of blanks,
  // tabs and NULs (and line ends), for notes on what was left unread. After
  // a blank line: the line of the next line that is not blank, if one is
  // found. After a field: whether another field follows on the same line.
  std::optional<int> lineOfNextRow();
  bool moreOnLine();

 private:
  std::string_view text();
  void takeLineEnd(int byte);
  std::size_t pastLineEnd(std::size_t at) const;
  std::size_t pastPlainRowEnd(std::size_t at) const;
  std::size_t readPlainAt(std::size_t from, float& value) const;

  ByteOrderMarkSkipped unmarked_;
  ByteBlocks bytes_;
  int line_ = 1;
};

// The plain field is read where the value pass asks for it, a call saved
// for each field.
// Where the data goes on past a line end at `at`, when the line end and the
// byte after it lie in the block and that byte is no NUL (NULs may hide an
// LF that belongs to a CR); 0 otherwise, and when no line ends there.
inline std::size_t Tokenizer::pastLineEnd(std::size_t at) const {
  const std::string_view block = bytes_.block();
  std::size_t after = at + 1;
  if (block[at] == scan::CarriageReturn) {
    if (after < block.size() && block[after] == scan::LineFeed) ++after;
  } else if (block[at] != scan::LineFeed) {
    return 0;
  }
  return after < block.size() && block[after] != 0 ? after : 0;
}

inline bool Tokenizer::nextPlainField(std::string_view& text) {
  const std::string_view block = bytes_.block();
  const std::size_t start = bytes_.position();
  if (start == block.size() || scan::FieldBreaks.holds(block[start])) return false;
  const std::size_t end = bytes_.fieldRunEnd();
  if (end - start > MaxTextLength || end + 1 >= block.size()) return false;
  std::size_t after = 0;
  bool newLine = false;
  switch (block[end]) {
    case scan::Comma:
      if (block[end + 1] != 0) after = end + 1;
      break;
    case scan::Blank:
    case scan::Tab:
      if (!scan::FieldBreaks.holds(block[end + 1])) after = end + 1;
      break;
    default: after = pastLineEnd(end); newLine = true;
  }
  if (after == 0) return false;
  text = block.substr(start, end - start);
  bytes_.moveTo(after);
  if (newLine) ++line_;
  return true;
}

// A line holding nothing but blanks and tabs (or nothing): it ends the rows.
bool isBlankLine(std::string_view line);

// The fields of one line of a table, cut once by the rules of its columns.
// Without a delimiter they are separated by a run of blanks and tabs, or by
// one comma or one semicolon with blanks around it, so "a,,b" holds an
// empty second field; blanks that start the line separate nothing, a comma
// or semicolon there ends an empty first field. With a delimiter every
// delimiter separates two fields. A field in double quotes loses them, a
// doubled quote inside standing for one, and a separator inside them
// separates nothing.
class ColumnFields {
 public:
  // Cuts the first `wanted` fields of the line (fewer when it holds fewer).
  // The views lie in the line or in this object, and stay valid while both
  // do and until the next cut. Without commaSeparates (a decimal comma) a
  // comma separates nothing.
  void cut(std::string_view line, std::optional<char> delimiter, int wanted, bool commaSeparates = true);
  // After a cut: a quoted field ran to the line's end without its closing
  // quote; text stood after a closing quote (and was dropped).
  bool quoteLeftOpen() const { return quoteLeftOpen_; }
  bool textAfterQuote() const { return textAfterQuote_; }
  // Field n, counted from 1; nullopt when the line has fewer.
  std::optional<std::string_view> field(int n) const {
    if (n < 1 || n > static_cast<int>(fields_.size())) return std::nullopt;
    return fields_[static_cast<std::size_t>(n - 1)];
  }
  int count() const { return static_cast<int>(fields_.size()); }

 private:
  // A field's place: in the line, or (a quoted field with a doubled quote)
  // in unquoted_, which only grows during a cut.
  struct Place {
    bool unquoted;
    std::size_t start;
    std::size_t length;
  };
  std::vector<Place> places_;
  std::vector<std::string_view> fields_;
  std::string unquoted_;
  bool quoteLeftOpen_ = false;
  bool textAfterQuote_ = false;
};

}  // namespace hiscat

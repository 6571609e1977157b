#pragma once
// The records of a table read by columns, for its pass: a line, or the
// lines that a quoted field runs over (a quoted field may hold line ends,
// as in a CSV file), numbered by the line they start on; and the separator
// of their fields, which -d gives or the first records tell (the sniffer).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_notes.hpp"
#include "data/read_options.hpp"
#include "data/tokenizer.hpp"

namespace hiscat {

class TableRecords {
 public:
  struct Record {
    bool end = false;  // the end of data: no record
    // The record's text, its inner line ends as LF; valid until the next
    // record is taken.
    std::string_view text;
    int line = 0;
    // A quoted field of it still open at the end of data.
    bool quoteLeftOpen = false;
  };

  // One line of the data, as the records are made of.
  struct Line {
    bool end;
    std::string_view text;
    int line;
  };

  // place.line follows each line read, for the words of a failure there.
  TableRecords(Tokenizer& in, const ReadOptions& options, ReadPlace& place);

  // Most records are one line without a quote, read at once.
  Record next() {
    if (sniffing_ || replayed_ < firstLines_.size()) return nextAfterLook();
    const int number = in_.line();
    place_.line = number;
    const Token line = in_.nextLine();
    if (line.kind == Token::Kind::End) return {true, {}, number, false};
    if (line.text.find('"') == std::string_view::npos) return {false, line.text, number, false};
    return quotedFrom(Line{false, line.text, number});
  }
  // The separator of the fields: -d's, or the one the first records hold
  // (known once the first record is taken); nullopt for the rule without one.
  std::optional<char> delimiter() const { return delimiter_; }
  // A comma separates fields, unless it is the decimal point.
  bool commaSeparates() const { return !decimalComma_; }

 private:
  Line nextLine();
  void sniff();
  Record nextAfterLook();
  Record quotedFrom(const Line& first);

  Tokenizer& in_;
  ReadPlace& place_;
  std::optional<char> delimiter_;
  bool decimalComma_;
  bool sniffing_;
  std::size_t sniffedLines_;
  // The first lines, read for the sniffer and then handed out in turn.
  std::vector<std::string> firstLines_;
  std::vector<int> firstLineNumbers_;
  std::size_t replayed_ = 0;
  std::string joined_;
  ColumnFields fields_;
};

}  // namespace hiscat

#pragma once
// The records of a table read by columns, for its pass: a line, or the
// lines that a quoted field runs over (a quoted field may hold line ends,
// as in a CSV file), numbered by the line they start on; and the separator
// of their fields, which -d gives or the first records tell (the sniffer).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

  TableRecords(Tokenizer& in, const ReadOptions& options);

  Record next();
  // The separator of the fields: -d's, or the one the first records hold
  // (known once the first record is taken); nullopt for the rule without one.
  std::optional<char> delimiter() const { return delimiter_; }
  // A comma separates fields, unless it is the decimal point.
  bool commaSeparates() const { return !decimalComma_; }

 private:
  struct Line {
    bool end;
    std::string_view text;
    int line;
  };
  Line nextLine();
  void sniff();

  Tokenizer& in_;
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

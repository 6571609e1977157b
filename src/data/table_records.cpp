#include "data/table_records.hpp"

#include <algorithm>

#include "base/failure.hpp"
#include "base/limits.hpp"
#include "data/separator_sniffer.hpp"

namespace hiscat {

TableRecords::TableRecords(Tokenizer& in, const ReadOptions& options, ReadPlace& place)
    : in_(in),
      place_(place),
      delimiter_(options.delimiter),
      decimalComma_(options.decimalComma),
      sniffing_(!options.delimiter),
      // No line past the rows is read for the look.
      sniffedLines_(std::min<std::size_t>(SniffedLines, options.rowLimit + 1)) {}

void TableRecords::sniff() {
  sniffing_ = false;
  while (firstLines_.size() < sniffedLines_) {
    const int number = in_.line();
    place_.line = number;
    const Token line = in_.nextLine();
    if (line.kind == Token::Kind::End) break;
    firstLines_.emplace_back(line.text);
    firstLineNumbers_.push_back(number);
    if (isBlankLine(line.text)) break;
  }
  std::vector<std::string> records(firstLines_.begin(), firstLines_.end());
  if (!records.empty() && isBlankLine(records.back())) records.pop_back();
  delimiter_ = sniffSeparator(records, decimalComma_);
}

TableRecords::Line TableRecords::nextLine() {
  if (replayed_ < firstLines_.size()) {
    const std::size_t k = replayed_++;
    return {false, firstLines_[k], firstLineNumbers_[k]};
  }
  const int number = in_.line();
  place_.line = number;
  const Token line = in_.nextLine();
  return {line.kind == Token::Kind::End, line.text, number};
}

TableRecords::Record TableRecords::nextAfterLook() {
  if (sniffing_) sniff();
  const Line first = nextLine();
  if (first.end) return {true, {}, first.line, false};
  if (first.text.find('"') == std::string_view::npos) return {false, first.text, first.line, false};
  return quotedFrom(first);
}

// Most lines that hold a quote close each one.
TableRecords::Record TableRecords::quotedFrom(const Line& first) {
  fields_.cut(first.text, delimiter_, static_cast<int>(first.text.size()) + 1, commaSeparates());
  if (!fields_.quoteLeftOpen()) return {false, first.text, first.line, false};
  joined_.assign(first.text);
  for (;;) {
    const Line more = nextLine();
    if (more.end) return {false, joined_, first.line, true};
    joined_ += '\n';
    joined_ += more.text;
    if (joined_.size() > MaxTextLength) {
      place_.line = first.line;
      raiseFailure(FailureNumber::StringTooLong);
    }
    fields_.cut(joined_, delimiter_, static_cast<int>(joined_.size()) + 1, commaSeparates());
    if (!fields_.quoteLeftOpen()) return {false, joined_, first.line, false};
  }
}

}  // namespace hiscat

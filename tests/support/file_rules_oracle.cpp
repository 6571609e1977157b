#include "support/file_rules_oracle.hpp"

#include "base/number_parse.hpp"

namespace hiscat::testing {

namespace {

constexpr char Cr = '\r';
constexpr char Lf = '\n';
constexpr std::size_t LongestText = 32767;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool endsLine(char c) { return c == Cr || c == Lf; }

void add(std::string& text, char c) {
  if (text.size() == LongestText) raiseFailure(FailureNumber::StringTooLong);
  text += c;
}

class Walk {
 public:
  explicit Walk(const std::string& data) : data_(data) {}

  bool more() const { return at_ < data_.size(); }
  char here() const { return more() ? data_[at_] : '\0'; }

  // The rest of the line and its line end; the text unless only passed over.
  std::string line(bool keep = true) {
    std::string text;
    for (; more(); ++at_) {
      const char c = data_[at_];
      if (endsLine(c)) {
        ++at_;
        if (c == Cr && here() == Lf) ++at_;
        break;
      }
      if (keep) add(text, c);
    }
    return text;
  }

  // A field: blanks before it skipped; its text up to a comma, a blank or
  // a line end; a blank after it takes further blanks, then one comma or one
  // line end along.
  float number() {
    while (more() && isBlank(here())) ++at_;
    if (!more()) raiseFailure(FailureNumber::InputPastEndOfFile);
    std::string field;
    while (more()) {
      const char c = data_[at_++];
      if (c == ',') break;
      if (isBlank(c)) {
        while (more() && isBlank(here())) ++at_;
        if (more() && here() == ',') {
          ++at_;
        } else if (more() && endsLine(here())) {
          const char end = data_[at_++];
          if (end == Cr && more() && here() == Lf) ++at_;
        }
        break;
      }
      if (endsLine(c)) {
        if (c == Cr && more() && here() == Lf) ++at_;
        break;
      }
      add(field, c);
    }
    return parseFileNumber(field);
  }

 private:
  const std::string& data_;
  std::size_t at_ = 0;
};

}  // namespace

FileRulesOracle::FileRulesOracle(std::string_view file) {
  // A byte-order mark that starts the file is no data.
  marked_ = file.substr(0, 3) == "\xEF\xBB\xBF";
  if (marked_) file.remove_prefix(3);
  file = file.substr(0, file.find('\x1a'));
  for (const char c : file) {
    if (c != '\0') data_ += c;
  }
}

std::string FileRulesOracle::asCrLf() const {
  // A mark's bytes that were data (after a NUL that started the file) stay
  // data: a NUL before them keeps them from starting the converted file.
  const bool markLike = !marked_ && data_.substr(0, 3) == "\xEF\xBB\xBF";
  std::string converted(marked_ ? "\xEF\xBB\xBF" : markLike ? std::string(1, '\0') : "");
  for (std::size_t i = 0; i < data_.size(); ++i) {
    if (data_[i] == Lf && (i == 0 || data_[i - 1] != Cr)) converted += Cr;
    converted += data_[i];
  }
  return converted;
}

OracleReading FileRulesOracle::readStream(PlotKind kind, int rowLimit, bool header) const {
  OracleReading reading;
  try {
    Walk lines(data_);
    if (header && lines.more()) lines.line(false);
    while (lines.more()) {
      reading.lineText = lines.line();
      if (reading.lineText.find_first_not_of(" \t") == std::string::npos) break;
      if (reading.rowCount == rowLimit) {
        reading.overLimit = true;
        break;
      }
      ++reading.rowCount;
    }
    Walk fields(data_);
    if (header && fields.more()) fields.line(false);
    for (int i = 1; i <= reading.rowCount; ++i) {
      reading.x.push_back(fields.number());
      if (kind == PlotKind::Scatter) reading.y.push_back(fields.number());
    }
  } catch (const Failure& failure) {
    reading.failure = failure.number();
  }
  return reading;
}

}  // namespace hiscat::testing

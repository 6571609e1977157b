/*
 * Turns the program's arguments into a CommandLine, or into the one line that says why they cannot
 * be run. parseCommandLine first tests the whole joined tail for a lone help or version request,
 * then walks the words: an option is looked up in the Options table and handed to a Parser, which
 * checks and stores its value, while other words are collected. Contradictions between options are
 * looked for after the walk, when their order no longer matters. Parser keeps the first error and
 * drops later ones. The collected words become the file's name last.
 */
#include "flow/command_line.hpp"

#include <array>
#include <charconv>
#include <cstddef>

#include "base/failure.hpp"
#include "base/limits.hpp"
#include "base/number_parse.hpp"

namespace hiscat {

namespace {

// The values index Parser's seen_, so they count from 0 without gaps, and there must not be more
// of them than rows in Options.
enum class OptionId {
  Plot,
  X,
  Y,
  Columns,
  Delimiter,
  Header,
  Rows,
  Weights,
  Time,
  DecimalComma,
  Help,
  Version,
  Usage,
  Axes,
  Table
};

struct OptionInfo {
  OptionId id;
  char shortName;  // '\0' for a long name only
  std::string_view longName;
  bool takesValue;
};

// Both lookups and longOptionNames read this table; a new row also needs its case in
// Parser::option. The row of -h has no long name because --help belongs to Usage, a different
// request.
constexpr std::array<OptionInfo, 15> Options{{
    {OptionId::Plot, 'p', "plot", true},
    {OptionId::X, 'x', "x", true},
    {OptionId::Y, 'y', "y", true},
    {OptionId::Columns, 'c', "columns", true},
    {OptionId::Delimiter, 'd', "delimiter", true},
    {OptionId::Header, 'H', "header", false},
    {OptionId::Rows, 'n', "rows", true},
    {OptionId::Weights, 'w', "weights", true},
    {OptionId::Time, 'T', "time", true},
    {OptionId::DecimalComma, '\0', "decimal-comma", false},
    {OptionId::Help, 'h', "", false},
    {OptionId::Version, '\0', "version", false},
    {OptionId::Usage, '\0', "help", false},
    {OptionId::Axes, 'a', "axes", false},
    {OptionId::Table, '\0', "table", false},
}};

// A field number or a row count: digits only, at least 1. Nothing for a
// text that is none; the limit itself for a count above it, which its
// message tells apart.
std::optional<std::size_t> positiveNumber(std::string_view text, std::size_t limit, bool& tooLarge) {
  tooLarge = false;
  // from_chars would stop at the first character that is no digit and still succeed, so "12x" is
  // refused here before it could pass as 12.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  // "0" and "000" are refused, while "007" passes and gives 7.
  if (text.find_first_not_of('0') == std::string_view::npos) return std::nullopt;
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // On overflow from_chars leaves value at 0, so the error code is tested beside the limit. Both
  // cases return nothing, and tooLarge alone tells them from a text that is no number.
  tooLarge = error == std::errc::result_out_of_range || value > limit;
  if (tooLarge) return std::nullopt;
  return value;
}

// Fields lie within a line of at most this many characters, two a field.
constexpr std::size_t MaxField = MaxTextLength;

std::optional<PlotKind> plotKindNamed(std::string_view text) {
  // An empty text is a prefix of every name and would otherwise pick the histogram.
  if (text.empty()) return std::nullopt;
  for (const auto& [kind, name] : {std::pair{PlotKind::Histogram, std::string_view("histogram")},
                                   std::pair{PlotKind::Scatter, std::string_view("scatter")}}) {
    // Any beginning of a name will do: "h" and "hist" give the histogram. The two names differ in
    // their first letter, so no prefix fits both. A longer text such as "histograms" matches
    // neither.
    if (name.substr(0, text.size()) == text) return kind;
  }
  return std::nullopt;
}

// none, log, ln or ^A, A read as if typed at the exponent prompt.
std::optional<AxisTransform> transformNamed(std::string_view text) {
  if (text == "none") return AxisTransform{AxisTransform::Kind::None, 0.0f};
  if (text == "log") return AxisTransform{AxisTransform::Kind::Log, 0.0f};
  if (text == "ln") return AxisTransform{AxisTransform::Kind::Ln, 0.0f};
  if (text.empty() || text.front() != '^') return std::nullopt;
  // Exactly as the prompt reads a typed answer: what it takes, as the
  // number it takes (the empty answer and "-" are 0), and nothing else.
  try {
    // A Failure from parseNumber ends in the same empty result as a text it returns nothing for,
    // so the caller has a single refusal to report. "^2" gives Power with the exponent 2.
    if (const auto exponent = parseNumber(text.substr(1), NumberRules::Keyboard)) {
      return AxisTransform{AxisTransform::Kind::Power, *exponent};
    }
  } catch (const Failure&) {
  }
  return std::nullopt;
}

// Every character a number of the file can hold, as the file rules read
// it: digits, signs, the point, the exponent letters E and D, the & of &H
// and &O with its letters and the hexadecimal digits, and the type suffixes.
// A delimiter among them would cut such a number apart. Blanks and tabs are
// no part of a number: the rules pass over them.
constexpr std::string_view NumberCharacters = "0123456789+-.EeDd&HhOoAaBbCcFf%!#";

// Why a --delimiter value is refused, or nothing: it is one character, or
// \t for a tab, and one that can stand neither in a number, nor for the
// quote of a field, nor for a line end.
std::optional<std::string_view> delimiterRefusal(std::string_view text) {
  // The two typed characters, backslash and t, are let through before the length test would refuse
  // them. A real tab character passes the tests below as well.
  if (text == "\\t") return std::nullopt;
  // The size counts bytes, so a character that takes several bytes in UTF-8 is refused too.
  if (text.size() != 1) return "the delimiter is one character (\\t for a tab)";
  const char c = text.front();
  if (NumberCharacters.find(c) != std::string_view::npos) {
    return "the delimiter is a character that no number holds (not a digit, a sign, a point, E, D, "
           "&, H, O, A to F, %, ! or #)";
  }
  if (c == '"') return "the delimiter is not the double quote, which quotes a field";
  if (c == '\r' || c == '\n' || c == '\0') return "the delimiter is not a line end";
  return std::nullopt;
}

// Lives for one parse: it remembers which options were seen and the first error. The walk over the
// words stops once error is set.
class Parser {
 public:
  std::optional<UsageError> error;

  void option(const OptionInfo& info, std::string_view value, CommandLine& line) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a
    // literal + string temporary here.
    std::string written = "--";
    // Messages name an option in its long form however it was typed: "-x log" is shown as
    // "--x=log".
    written.append(info.longName);
    if (info.takesValue) written.append("=").append(value);
    const auto index = static_cast<std::size_t>(info.id);
    // A repeated option is an error even with the same value, and the value stored first stays. An
    // option without a long name is named by its letter.
    if (seen_[index]) {
      return fail("option " +
                  (info.longName.empty() ? "-" + std::string(1, info.shortName) : "--" + std::string(info.longName)) +
                  " given twice");
    }
    seen_[index] = true;
    switch (info.id) {
      case OptionId::Plot:
        line.plotKind = plotKindNamed(value);
        if (!line.plotKind) fail(written + ": the plot is histogram or scatter");
        return;
      case OptionId::X:
      case OptionId::Y: {
        auto& target = info.id == OptionId::X ? line.xTransform : line.yTransform;
        target = transformNamed(value);
        (info.id == OptionId::X ? line.xOptionText : line.yOptionText) = written;
        if (!target) fail(written + ": the transform is none, log, ln or ^A with a number A");
        return;
      }
      case OptionId::Columns: {
        line.columnsOptionText = written;
        // "2,5" splits at the comma into fields 2 and 5. "3" has no comma and gives y = 0, which
        // stands for a single column; a typed "3,0" or "3," is refused, so that 0 cannot come from
        // the user.
        const std::size_t comma = value.find(',');
        bool xTooLarge = false;
        bool yTooLarge = false;
        const auto x = positiveNumber(value.substr(0, comma), MaxField, xTooLarge);
        const auto y = comma == std::string_view::npos ? std::optional<std::size_t>(0)
                                                       : positiveNumber(value.substr(comma + 1), MaxField, yTooLarge);
        // Tested before the missing values, because a field that is too large comes back empty as
        // well and would get the wrong message.
        if (xTooLarge || yTooLarge) {
          return fail(written + ": a field number is at most " + std::to_string(MaxField));
        }
        if (!x || !y) return fail(written + ": the columns are N or N,M, counted from 1");
        line.reading.xField = static_cast<int>(*x);
        line.reading.yField = static_cast<int>(*y);
        return;
      }
      case OptionId::Delimiter:
        if (const auto refusal = delimiterRefusal(value)) return fail(written + ": " + std::string(*refusal));
        // The refusal above has left either the text \t or exactly one character, so front() has
        // something to read.
        line.reading.delimiter = value == "\\t" ? '\t' : value.front();
        return;
      case OptionId::Header: line.reading.header = true; return;
      case OptionId::Rows:
        // AllRows is the value that means no limit, so a typed count may reach AllRows - 1 at
        // most. tooLarge, declared in the second condition, is still in scope in the branches
        // after it.
        if (value == "all") {
          line.reading.rowLimit = ReadOptions::AllRows;
        } else if (bool tooLarge = false; const auto rows = positiveNumber(value, ReadOptions::AllRows - 1, tooLarge)) {
          line.reading.rowLimit = *rows;
        } else if (tooLarge) {
          fail(written + ": the number of rows is too large (--rows=all reads every row)");
        } else {
          fail(written + ": the rows are a number from 1 or all");
        }
        return;
      case OptionId::Weights: {
        bool tooLarge = false;
        if (const auto field = positiveNumber(value, MaxField, tooLarge)) {
          line.reading.weightField = static_cast<int>(*field);
        } else {
          fail(written + (tooLarge ? ": a field number is at most " + std::to_string(MaxField)
                                   : std::string(": the weights are a field N, counted from 1")));
        }
        return;
      }
      case OptionId::Time:
        line.timeOptionText = written;
        if (value != "x" && value != "y" && value != "xy" && value != "yx")
          return fail(written + ": the time axis is x, y or xy");
        for (const Axis axis : Axes) {
          // Each axis is switched on if its letter occurs in the value, so "xy" and "yx" mean the
          // same, and "x" leaves y off.
          line.reading.timeAxes[axisIndex(axis)] = value.find(axisLetter(axis)) != std::string_view::npos;
        }
        return;
      case OptionId::DecimalComma: line.reading.decimalComma = true; return;
      case OptionId::Help: line.help = true; return;
      case OptionId::Version: line.version = true; return;
      case OptionId::Usage: line.usage = true; return;
      case OptionId::Axes: line.axes = true; return;
      case OptionId::Table: line.table = true; return;
    }
  }

  void fail(std::string_view what) {
    if (!error) error = UsageError{usageLine(what)};
  }

 private:
  std::array<bool, Options.size()> seen_{};
};

const OptionInfo* shortOption(char name) {
  for (const OptionInfo& info : Options) {
    if (info.shortName != '\0' && info.shortName == name) return &info;
  }
  return nullptr;
}

// An exact name, or a prefix of exactly one name.
const OptionInfo* longOption(std::string_view name, bool& ambiguous) {
  const OptionInfo* found = nullptr;
  ambiguous = false;
  for (const OptionInfo& info : Options) {
    // Without this skip an empty name, as in "--=5", would equal the empty long name of -h.
    if (info.longName.empty()) continue;
    // An exact name wins over longer names that begin with it. ambiguous may be set by then, so it
    // counts only when the result is null.
    if (info.longName == name) return &info;
    if (!name.empty() && info.longName.substr(0, name.size()) == name) {
      // A second match makes the prefix ambiguous: "he" fits header and help, "hea" only header.
      ambiguous = found != nullptr;
      found = &info;
    }
  }
  return ambiguous ? nullptr : found;
}

}  // namespace

std::string joinArguments(int argc, const char* const* argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  return joined;
}

// The result is a view into rawTail and is valid no longer than the text behind it.
std::string_view tailAsTyped(std::string_view rawTail) {
  const auto start = rawTail.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  const std::string_view tail = rawTail.substr(start);
  // The length 2 is given because the literal begins with a NUL, which would otherwise end it at
  // once. "  data.txt\rrest" gives "data.txt".
  return tail.substr(0, tail.find_first_of(std::string_view("\0\r", 2)));
}

std::string commandTail(std::string_view rawTail) {
  std::string upper(tailAsTyped(rawTail));
  for (char& c : upper) {
    // Only the ASCII letters change, whatever the locale; other bytes stay as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string usageLine(std::string_view what) { return ProgramPrefix + std::string(what) + " (see man hiscat)"; }

std::vector<std::string> longOptionNames() {
  std::vector<std::string> names;
  for (const OptionInfo& info : Options) {
    if (!info.longName.empty()) names.push_back("--" + std::string(info.longName));
  }
  return names;
}

bool waitsForNoKey(const CommandLine& line, bool outputIsTerminal) {
  // plotKind may come from -p, from --columns or from --table, since parseCommandLine fills it in
  // for all three.
  return line.plotKind && !line.help && !line.file.empty() && !outputIsTerminal;
}

ParsedCommandLine parseCommandLine(int argc, const char* const* argv, NameEncoding names) {
  CommandLine line;
  const std::string whole = commandTail(joinArguments(argc, argv));
  // The tail is upper-cased here, so a lone -H asks for help too; as the header option it needs
  // company, as in "-H data.txt".
  if (whole == "-H" || whole == "/?") {
    line.help = true;
    return {line, std::nullopt};
  }
  if (whole == "--HELP") {
    line.usage = true;
    return {line, std::nullopt};
  }
  if (whole == "--VERSION") {
    line.version = true;
    return {line, std::nullopt};
  }

  Parser parser;
  std::vector<std::string_view> words;
  bool optionsEnded = false;
  for (int i = 1; i < argc && !parser.error; ++i) {
    const std::string_view word = argv[i];
    // A lone "-" is a word, so that it can stand for standard input, and so is an empty argument.
    // After "--" even "-x" is a word.
    if (optionsEnded || word == "-" || word.size() < 2 || word.front() != '-') {
      words.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word.substr(0, 2) == "--") {
      const std::string_view body = word.substr(2);
      // "rows=10" gives the name "rows" and the value "10". Without an equals sign the position is
      // npos and the name is the whole body.
      const std::size_t equals = body.find('=');
      const std::string_view name = body.substr(0, equals);
      bool ambiguous = false;
      const OptionInfo* info = longOption(name, ambiguous);
      if (!info) {
        parser.fail((ambiguous ? "ambiguous option --" : "unknown option --") + std::string(name));
      } else if (!info->takesValue) {
        if (equals != std::string_view::npos) {
          parser.fail("option --" + std::string(info->longName) + " takes no value");
        } else {
          parser.option(*info, {}, line);
        }
      } else if (equals != std::string_view::npos) {
        parser.option(*info, body.substr(equals + 1), line);
      } else if (i + 1 < argc) {
        // The next word is taken whatever it looks like: in "--rows --table" the value is
        // "--table". Advancing i keeps it from being read again as a word of its own.
        parser.option(*info, argv[++i], line);
      } else {
        parser.fail("option --" + std::string(info->longName) + " needs a value");
      }
    } else {
      // A cluster of short options; one that takes a value takes the rest
      // of the word, or the next word.
      for (std::size_t k = 1; k < word.size() && !parser.error; ++k) {
        const OptionInfo* info = shortOption(word[k]);
        if (!info) {
          parser.fail("unknown option -" + std::string(1, word[k]));
        } else if (!info->takesValue) {
          parser.option(*info, {}, line);
        } else if (k + 1 < word.size()) {
          parser.option(*info, word.substr(k + 1), line);
          break;
        } else if (i + 1 < argc) {
          parser.option(*info, argv[++i], line);
        } else {
          parser.fail("option -" + std::string(1, word[k]) + " needs a value");
        }
      }
    }
  }
  if (parser.error) return {std::nullopt, parser.error};
  // Returns before the checks below, so "--version --table" works without a file name. tail and
  // file stay empty then.
  if (line.help || line.version || line.usage) return {line, std::nullopt};

  // What the options say together. A table is of the histogram's bins; the
  // columns name the plot when -p does not.
  const bool twoColumns = line.reading.yField > 0;
  if (line.table && line.plotKind == PlotKind::Scatter) {
    parser.fail("--table writes a histogram's bins, not a scatter plot");
  } else if (line.table && words.empty()) {
    parser.fail("--table needs a file name (or - for standard input)");
  } else if (line.table) {
    // Set before --columns gets to name the plot, so "--table --columns=1,2" is refused as a
    // histogram with two columns instead of turning into a scatter plot.
    line.plotKind = PlotKind::Histogram;
  }
  if (!line.plotKind && line.reading.byColumns()) line.plotKind = twoColumns ? PlotKind::Scatter : PlotKind::Histogram;
  if (line.plotKind == PlotKind::Histogram && line.yTransform) {
    parser.fail(line.yOptionText + ": a histogram has no y axis");
  } else if (line.plotKind == PlotKind::Histogram && twoColumns) {
    parser.fail(line.columnsOptionText + ": a histogram reads one column (--columns=N)");
  } else if (line.plotKind == PlotKind::Scatter && line.reading.byColumns() && !twoColumns) {
    parser.fail(line.columnsOptionText + ": a scatter plot reads two columns (--columns=N,M)");
  } else if (line.reading.delimiter && !line.reading.byColumns()) {
    parser.fail("--delimiter separates the columns of --columns, which is not given");
  } else if (line.reading.decimalComma && !line.reading.byColumns()) {
    parser.fail("--decimal-comma reads the fields of --columns, which is not given");
  } else if (line.reading.decimalComma && line.reading.delimiter == ',') {
    parser.fail("--delimiter=,: with --decimal-comma the comma is the decimal point, no separator");
  } else if (line.plotKind == PlotKind::Histogram && line.reading.timeAxes[axisIndex(Axis::Y)]) {
    parser.fail(line.timeOptionText + ": a histogram has no y axis");
  } else if (line.reading.weighted() && !line.reading.byColumns()) {
    parser.fail("--weights counts the rows of --columns, which is not given");
  }
  for (const Axis axis : Axes) {
    const auto& transform = axis == Axis::X ? line.xTransform : line.yTransform;
    // The transform none is allowed on a time axis, as it changes nothing. An error found above
    // stays the one reported, since fail keeps the first.
    if (line.reading.timeAxes[axisIndex(axis)] && transform && transform->kind != AxisTransform::Kind::None) {
      parser.fail((axis == Axis::X ? line.xOptionText : line.yOptionText) + ": a time axis takes no transform (" +
                  line.timeOptionText + ")");
    }
  }
  if (parser.error) return {std::nullopt, parser.error};

  // Two words "my" and "data.txt" become the one name "my data.txt"; several files cannot be given
  // this way.
  for (std::size_t w = 0; w < words.size(); ++w) {
    if (w > 0) line.tail += ' ';
    line.tail += words[w];
  }
  line.file = FileName::fromCommandLine(tailAsTyped(line.tail), names);
  return {line, std::nullopt};
}

}  // namespace hiscat

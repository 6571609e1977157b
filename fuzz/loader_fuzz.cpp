// Any data file loads, for either plot kind, into at most 1500 rows or ends
// in a failure of the loader's own (Overflow, Type mismatch, String too long,
// Input past end of file); how the source cuts the file into blocks makes no
// difference, and the outcome is that of a plain reading of the file rules
// over the whole file at once; a file whose first line end is a line feed
// reads as the same file with CR-LF line ends. A file that loads then goes
// through a transform and its plot, which may fail only with a number of the
// table.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "base/number_text.hpp"
#include "data/loader.hpp"
#include "fuzz_checks.hpp"
#include "plot/plots.hpp"
#include "support/memory_files.hpp"
#include "support/virtual_terminal.hpp"
#include "transform/axis_transform.hpp"

namespace {

using hiscat::FailureNumber;
using hiscat::PlotKind;
using hiscat::fuzz::require;

struct Outcome {
  std::unique_ptr<hiscat::RunState> state = std::make_unique<hiscat::RunState>();
  std::optional<FailureNumber> failure;
};

Outcome load(const std::string& bytes, PlotKind kind, std::size_t blockSize) {
  hiscat::testing::MemoryFiles files(blockSize);
  files.add("F", bytes);
  Outcome outcome;
  outcome.state->fileName = "F";
  try {
    hiscat::loadData(*outcome.state, kind, files);
  } catch (const hiscat::Failure& failure) {
    outcome.failure = failure.number();
    require(hiscat::fuzz::oneOf(failure.number(), {FailureNumber::Overflow, FailureNumber::TypeMismatch,
                                                   FailureNumber::StringTooLong, FailureNumber::InputPastEndOfFile}),
            "the loader fails only with its own failures");
  }
  const hiscat::DataSet& data = outcome.state->data;
  require(data.rowCount >= 0 && data.rowCount <= hiscat::MaxRows, "rowCount is 0 to 1500");
  require(data.overLimit == 0 || (data.overLimit == 1 && data.rowCount == hiscat::MaxRows),
          "overLimit is 1 only with 1500 rows");
  require(outcome.state->lineText.size() <= 32767, "a line is at most 32767 bytes");
  return outcome;
}

bool sameColumn(const hiscat::Column& a, const hiscat::Column& b, int count) {
  for (int i = 1; i <= count; ++i) {
    const float x = a[i];
    const float y = b[i];
    if (std::memcmp(&x, &y, sizeof x) != 0) return false;
  }
  return true;
}

// The file rules read straight off the whole file: the data ends at the
// first Ctrl-Z, NUL bytes are not there at all, a line feed ends a line when
// the first CR or LF of the data is one, and a tab is a blank.
class Reference {
 public:
  explicit Reference(std::string_view file) {
    file = file.substr(0, file.find('\x1a'));
    for (char c : file) {
      if (c != '\0') data_ += c;
    }
    const std::size_t firstEnd = data_.find_first_of("\r\n");
    lineFeedEnds_ = firstEnd != std::string::npos && data_[firstEnd] == Lf;
  }

  bool isLinuxFile() const { return lineFeedEnds_; }
  // The data with every line feed that no carriage return comes before
  // turned into CR LF.
  std::string asCrLf() const {
    std::string converted;
    for (std::size_t i = 0; i < data_.size(); ++i) {
      if (data_[i] == Lf && (i == 0 || data_[i - 1] != Cr)) converted += Cr;
      converted += data_[i];
    }
    return converted;
  }

  Outcome load(PlotKind kind) {
    Outcome outcome;
    try {
      countRows(*outcome.state);
      hiscat::DataSet& set = outcome.state->data;
      at_ = 0;
      for (int i = 1; i <= set.rowCount; ++i) {
        set.xColumn[i] = number();
        if (kind == PlotKind::Scatter) set.yColumn[i] = number();
      }
    } catch (const hiscat::Failure& failure) {
      outcome.failure = failure.number();
    }
    return outcome;
  }

 private:
  static constexpr char Cr = '\r';
  static constexpr char Lf = '\n';

  bool more() const { return at_ < data_.size(); }
  char here() const { return more() ? data_[at_] : '\0'; }
  static bool isBlank(char c) { return c == ' ' || c == '\t'; }
  bool endsLine(char c, bool afterLineFeed) const {
    return (c == Cr && !afterLineFeed) || (c == Lf && lineFeedEnds_);
  }

  static void add(std::string& text, char c) {
    if (text.size() == 32767) hiscat::raiseFailure(FailureNumber::StringTooLong);
    text += c;
  }

  void countRows(hiscat::RunState& state) {
    hiscat::DataSet& set = state.data;
    at_ = 0;
    while (more()) {
      std::string& line = state.lineText;
      line.clear();
      bool afterLineFeed = false;
      for (; more(); ++at_) {
        const char c = data_[at_];
        if (endsLine(c, afterLineFeed)) {
          ++at_;
          if (c == Cr && here() == Lf) ++at_;
          break;
        }
        add(line, c);
        afterLineFeed = c == Lf;
      }
      if (line.find_first_not_of(" \t") == std::string::npos) return;
      if (++set.rowCount > hiscat::MaxRows) {
        set.rowCount = hiscat::MaxRows;
        set.overLimit = 1;
        return;
      }
    }
  }

  float number() {
    while (isBlank(here()) && more()) ++at_;
    if (!more()) hiscat::raiseFailure(FailureNumber::InputPastEndOfFile);
    std::string field;
    bool afterLineFeed = false;
    while (more()) {
      const char c = data_[at_++];
      if (c == ',') break;
      if (isBlank(c)) {
        while (isBlank(here()) && more()) ++at_;
        if (here() == ',' && more()) {
          ++at_;
        } else if (more() && endsLine(here(), false)) {
          const char end = data_[at_++];
          if (end == Cr && here() == Lf && more()) ++at_;
        }
        break;
      }
      if (endsLine(c, afterLineFeed)) {
        if (c == Cr && here() == Lf && more()) ++at_;
        break;
      }
      if (c == Cr) {
        afterLineFeed = false;  // dropped after a line feed
        continue;
      }
      add(field, c);
      afterLineFeed = c == Lf;
    }
    const std::optional<float> value = hiscat::parseNumber(field, hiscat::NumberRules::File);
    if (!value) hiscat::raiseFailure(FailureNumber::TypeMismatch);
    return *value;
  }

  std::string data_;
  bool lineFeedEnds_ = false;
  std::size_t at_ = 0;
};

// The menu answers of one plot: a transform for each axis that is offered
// one, an exponent for a power, then any key for the result panel.
constexpr std::string_view Answers[] = {"1\r", "2\r", "3\r", "4\r2\r", "4\r0.5\r", "4\r-1\r", "4\r0\r", "4\r40\r"};

void plot(hiscat::RunState& state, PlotKind kind, std::size_t choice) {
  hiscat::testing::VirtualTerminal terminal;
  for (int axis = 0; axis < 2; ++axis) {
    for (char c : Answers[(choice + static_cast<std::size_t>(axis)) % std::size(Answers)]) {
      if (c == '\r') {
        terminal.enter();
      } else {
        terminal.type(std::string_view(&c, 1));
      }
    }
  }
  terminal.type(" ");
  hiscat::Console console(terminal);
  try {
    hiscat::offerTransforms(console, state, kind);
    if (kind == PlotKind::Histogram) {
      hiscat::drawHistogram(console, state);
    } else {
      hiscat::drawScatterPlot(console, state);
    }
  } catch (const hiscat::Failure& failure) {
    require(hiscat::fuzz::inFailureTable(failure.number()), "a plot fails only with a number of the table");
  } catch (const hiscat::ProgramExit&) {
    // The scripted keys ran out.
  }
  const hiscat::Screen& screen = console.screen();
  require(screen.cursorRow() >= 1 && screen.cursorRow() <= 25 && screen.cursorColumn() >= 1 &&
              screen.cursorColumn() <= 81,
          "the cursor stays on the screen");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t smallBlock = 1 + size % 7;
  for (const PlotKind kind : {PlotKind::Histogram, PlotKind::Scatter}) {
    Outcome whole = load(bytes, kind, hiscat::testing::MemoryBytes::WholeFile);
    const Outcome cut = load(bytes, kind, smallBlock);
    require(whole.failure == cut.failure, "blocks do not change the failure");
    require(whole.state->lineText == cut.state->lineText, "blocks do not change lineText");
    const hiscat::DataSet& a = whole.state->data;
    const hiscat::DataSet& b = cut.state->data;
    require(a.rowCount == b.rowCount && a.overLimit == b.overLimit, "blocks do not change the row count");
    Reference reference(bytes);
    const Outcome plain = reference.load(kind);
    if (reference.isLinuxFile()) {
      // The same file with CR LF line ends reads the same.
      const Outcome dos = load(reference.asCrLf(), kind, smallBlock);
      require(dos.failure == whole.failure, "CR-LF line ends do not change the failure");
      require(dos.state->data.rowCount == a.rowCount && dos.state->data.overLimit == a.overLimit,
              "CR-LF line ends do not change the row count");
      if (!whole.failure) {
        require(dos.state->lineText == whole.state->lineText, "CR-LF line ends do not change lineText");
        require(sameColumn(a.xColumn, dos.state->data.xColumn, a.rowCount), "CR-LF line ends do not change x");
        if (kind == PlotKind::Scatter) {
          require(sameColumn(a.yColumn, dos.state->data.yColumn, a.rowCount), "CR-LF line ends do not change y");
        }
      }
    }
    require(whole.failure == plain.failure, "the failure is that of the file rules");
    require(a.rowCount == plain.state->data.rowCount && a.overLimit == plain.state->data.overLimit,
            "the row count is that of the file rules");
    if (whole.failure) continue;
    require(whole.state->lineText == plain.state->lineText, "lineText is the line the file rules read last");
    require(sameColumn(a.xColumn, b.xColumn, a.rowCount), "blocks do not change x");
    require(sameColumn(a.xColumn, plain.state->data.xColumn, a.rowCount), "x is what the file rules read");
    if (kind == PlotKind::Scatter) {
      require(sameColumn(a.yColumn, b.yColumn, a.rowCount), "blocks do not change y");
      require(sameColumn(a.yColumn, plain.state->data.yColumn, a.rowCount), "y is what the file rules read");
    }
    plot(*whole.state, kind, size);
  }
  return 0;
}

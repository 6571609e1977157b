// Any data file loads, for either plot kind, into at most 1500 rows or ends
// in a failure of the loader's own (Overflow, Type mismatch, String too long,
// Input past end of file); how the source cuts the file into blocks makes no
// difference, and the outcome is that of the file rules' oracle
// (tests/support) over the whole file at once, and read in pieces on
// threads (as a big file is) it reads as the passes read it; a file reads as
// the same file with CR-LF line ends. A one-column file reads the same by columns as in the stream,
// and every row (--rows=all) is the default's rows on 1500 rows. A file
// that loads then goes through a transform and its plot, which may fail
// only with a number of the table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/number_parse.hpp"
#include "console/console.hpp"
#include "data/loader.hpp"
#include "fuzz_checks.hpp"
#include "plot/plots.hpp"
#include "support/file_rules_oracle.hpp"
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

Outcome load(const std::string& bytes, PlotKind kind, std::size_t blockSize, const hiscat::ReadOptions& options = {},
             bool pieces = false) {
  hiscat::testing::MemoryFiles files(blockSize);
  if (pieces) files.offerPieces(blockSize);
  files.add("F", bytes);
  Outcome outcome;
  outcome.state->fileName = "F";
  outcome.state->reading = options;
  try {
    hiscat::loadData(*outcome.state, kind, files);
  } catch (const hiscat::Failure& failure) {
    outcome.failure = failure.number();
    require(hiscat::fuzz::oneOf(failure.number(), {FailureNumber::Overflow, FailureNumber::TypeMismatch,
                                                   FailureNumber::StringTooLong, FailureNumber::InputPastEndOfFile}),
            "the loader fails only with its own failures");
  }
  const hiscat::DataSet& data = outcome.state->data;
  const int limit =
      options.rowLimit == hiscat::ReadOptions::AllRows ? hiscat::MostRowsHeld : static_cast<int>(options.rowLimit);
  require(data.rowCount >= 0 && data.rowCount <= limit, "rowCount is 0 to the limit");
  require(data.overLimit == 0 || (data.overLimit == 1 && data.rowCount == limit), "overLimit is 1 only at the limit");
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

// The file rules as the test oracle reads them, as an outcome.
Outcome referenceLoad(const hiscat::testing::FileRulesOracle& oracle, PlotKind kind) {
  const hiscat::testing::OracleReading reading = oracle.readStream(kind);
  Outcome outcome;
  outcome.failure = reading.failure;
  hiscat::RunState& state = *outcome.state;
  state.lineText = reading.lineText;
  state.data.rowCount = reading.rowCount;
  state.data.overLimit = reading.overLimit ? 1 : 0;
  for (std::size_t i = 0; i < reading.x.size(); ++i) {
    state.data.xColumn[static_cast<int>(i) + 1] = reading.x[i];
    if (i < reading.y.size()) state.data.yColumn[static_cast<int>(i) + 1] = reading.y[i];
  }
  return outcome;
}

// A file of one number a line made of the input: each line keeps only the
// characters of a decimal number, and one that the file rules read no digit
// in gets one in front, so no line is blank or left out. Cycled to `lines`
// lines when that is given.
std::string oneColumnFile(std::string_view bytes, std::size_t lines = 0) {
  std::vector<std::string> numbers;
  std::string number;
  const auto close = [&] {
    hiscat::NumberFindings findings;
    try {
      hiscat::parseNumber(number, hiscat::NumberRules::File, &findings);
    } catch (const hiscat::Failure&) {
      findings.digits = true;  // a number too large: both readings fail alike
    }
    if (!findings.digits) number.insert(0, 1, '1');
    numbers.push_back(number);
    number.clear();
  };
  for (const char c : bytes) {
    if (c == '\n') {
      close();
    } else if (std::string_view("0123456789.eE+-").find(c) != std::string_view::npos && number.size() < 24) {
      number += c;
    }
  }
  close();
  constexpr std::array<std::string_view, 3> Ends{"\n", "\r\n", "\r"};
  const std::string_view end = Ends[bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % Ends.size()];
  std::string file;
  const std::size_t count = lines > 0 ? lines : numbers.size();
  for (std::size_t i = 0; i < count; ++i) {
    file += numbers[i % numbers.size()];
    file += end;
  }
  return file;
}

hiscat::ReadOptions byColumn(std::size_t rows = hiscat::MaxRows) {
  hiscat::ReadOptions options;
  options.xField = 1;
  options.rowLimit = rows;
  return options;
}

hiscat::ReadOptions everyRow(hiscat::ReadOptions options = {}) {
  options.rowLimit = hiscat::ReadOptions::AllRows;
  return options;
}

// The same notes on the data, and the same place where the reading stood.
bool sameNotes(const hiscat::DataNotes& a, const hiscat::DataNotes& b) {
  const auto place = [](const hiscat::ReadPlace& r) {
    return std::tie(r.countingPass, r.line, r.field, r.text, r.numbersRead);
  };
  if (a.count != b.count || a.headerLike != b.headerLike || place(a.reading) != place(b.reading)) return false;
  if (a.kept.size() != b.kept.size()) return false;
  for (std::size_t i = 0; i < a.kept.size(); ++i) {
    const hiscat::DataNote& x = a.kept[i];
    const hiscat::DataNote& y = b.kept[i];
    if (std::tie(x.kind, x.line, x.detail, x.text, x.lines) != std::tie(y.kind, y.line, y.detail, y.text, y.lines)) {
      return false;
    }
  }
  return true;
}

// The same failure, or the same rows.
void requireSameLoad(const Outcome& a, const Outcome& b, const char* what) {
  require(a.failure == b.failure, what);
  if (a.failure) return;
  require(a.state->data.rowCount == b.state->data.rowCount && a.state->data.overLimit == b.state->data.overLimit, what);
  require(sameColumn(a.state->data.xColumn, b.state->data.xColumn, a.state->data.rowCount), what);
}

// By columns and as a stream, with the default rows and with every row.
void checkOneColumn(std::string_view bytes) {
  const std::string file = oneColumnFile(bytes);
  const Outcome stream = load(file, PlotKind::Histogram, 1 + file.size() % 5);
  requireSameLoad(stream, load(file, PlotKind::Histogram, 1 + file.size() % 3, byColumn()),
                  "a one-column file reads the same by columns and as a stream");
  // 1500 rows take long to read: one input in eight, in blocks of some size.
  std::size_t sum = 0;
  for (const char c : bytes) sum += static_cast<unsigned char>(c);
  if (sum % 8 != 0) return;
  const std::string rows1500 = oneColumnFile(bytes, hiscat::MaxRows);
  const std::size_t blocks = 61 + bytes.size() % 67;
  const Outcome defaultRows = load(rows1500, PlotKind::Histogram, hiscat::testing::MemoryBytes::WholeFile);
  requireSameLoad(defaultRows, load(rows1500, PlotKind::Histogram, blocks, everyRow()),
                  "--rows=all reads 1500 rows as the default does");
  requireSameLoad(defaultRows, load(rows1500, PlotKind::Histogram, blocks, everyRow(byColumn())),
                  "--rows=all by columns reads 1500 rows as the default does");
}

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
  require(
      screen.cursorRow() >= 1 && screen.cursorRow() <= 25 && screen.cursorColumn() >= 1 && screen.cursorColumn() <= 81,
      "the cursor stays on the screen");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t smallBlock = 1 + size % 7;
  checkOneColumn(bytes);
  for (const PlotKind kind : {PlotKind::Histogram, PlotKind::Scatter}) {
    Outcome whole = load(bytes, kind, hiscat::testing::MemoryBytes::WholeFile);
    const Outcome cut = load(bytes, kind, smallBlock);
    // A long input meets the end of a block of the size a file is read in.
    if (size > 4096) {
      const Outcome fileBlocks = load(bytes, kind, std::size_t{64} * 1024 - 1 - size % 3);
      require(fileBlocks.failure == whole.failure && fileBlocks.state->data.rowCount == whole.state->data.rowCount &&
                  sameNotes(fileBlocks.state->dataNotes, whole.state->dataNotes),
              "blocks of a file's size change nothing");
    }
    require(whole.failure == cut.failure, "blocks do not change the failure");
    {
      // Read in pieces on threads as a big file is: what the passes read.
      hiscat::ReadOptions big;
      big.piecesFrom = 0;
      big.pieceBytes = 1;
      big.pieceThreads = 1 + static_cast<unsigned>(size % 7);
      const Outcome pieces = load(bytes, kind, smallBlock, big, true);
      require(pieces.failure == cut.failure, "pieces do not change the failure");
      require(pieces.state->lineText == cut.state->lineText, "pieces do not change lineText");
      require(sameNotes(pieces.state->dataNotes, cut.state->dataNotes), "pieces do not change the notes");
      const hiscat::DataSet& p = pieces.state->data;
      const hiscat::DataSet& c = cut.state->data;
      require(p.rowCount == c.rowCount && p.overLimit == c.overLimit, "pieces do not change the row count");
      if (!cut.failure) {
        require(sameColumn(p.xColumn, c.xColumn, c.rowCount), "pieces do not change x");
        if (kind == PlotKind::Scatter) require(sameColumn(p.yColumn, c.yColumn, c.rowCount), "pieces do not change y");
      }
    }
    require(whole.state->lineText == cut.state->lineText, "blocks do not change lineText");
    require(sameNotes(whole.state->dataNotes, cut.state->dataNotes), "blocks do not change the notes");
    const hiscat::DataSet& a = whole.state->data;
    const hiscat::DataSet& b = cut.state->data;
    require(a.rowCount == b.rowCount && a.overLimit == b.overLimit, "blocks do not change the row count");
    const hiscat::testing::FileRulesOracle reference(bytes);
    const Outcome plain = referenceLoad(reference, kind);
    {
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

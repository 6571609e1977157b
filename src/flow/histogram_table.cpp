#include "flow/histogram_table.hpp"

#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "base/failure.hpp"
#include "flow/command_line.hpp"
#include "flow/run_driver.hpp"
#include "plot/plot_values.hpp"

namespace hiscat {

namespace {

// A screen nobody sees and a keyboard that has ended: the histogram's run
// draws on it as on a file's screen, and no step of it waits there.
class UnseenTerminal final : public Terminal {
 public:
  void present(const Screen&, CursorShape) override {}
  std::optional<KeyEvent> readKey(bool) override { return KeyEvent{Key::EndOfInput}; }
  void bell() override {}
  bool takeBreak() override { return false; }
  void discardTypedKeys() override {}
  bool outputIsTerminal() const override { return false; }
};

// The shortest text that reads back as the same number: a single for the
// outer edges, which are values read, a double for the others, the
// histogram's arithmetic rounded to one.
std::string fullText(const std::optional<double>& value, bool single) {
  if (!value) return "nan";
  std::array<char, 32> buffer{};
  char* const first = buffer.data();
  char* const last = first + buffer.size();
  const auto written =
      single ? std::to_chars(first, last, static_cast<float>(*value)) : std::to_chars(first, last, *value);
  return std::string(first, written.ptr);
}

}  // namespace

std::string binTable(const RunState& state) {
  const std::array<HistogramBin, BinCount> bins = histogramBins(state);
  std::string text;
  for (std::size_t k = 0; k < bins.size(); ++k) {
    text += fullText(bins[k].lower, k == 0);
    text += '\t';
    text += fullText(bins[k].upper, k + 1 == bins.size());
    text += '\t';
    text += std::to_string(bins[k].count);
    text += '\n';
  }
  return text;
}

TableRun runHistogramTable(FileOpener& files, const CommandLine& commandLine, NameEncoding names) {
  UnseenTerminal unseen;
  Console console(unseen);
  RunState state;
  try {
    runProgram(console, files, commandLine, names, state);
  } catch (const ProgramExit& exit) {
    TableRun run{exit.status, {}, exit.errorLines};
    if (exit.status == ExitEnded) run.table = binTable(state);
    return run;
  }
}

}  // namespace hiscat

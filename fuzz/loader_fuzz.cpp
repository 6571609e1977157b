// Any file loads into the fixed arrays or fails with a numbered failure, and
// how the source cuts the file into blocks makes no difference.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "data/loader.hpp"
#include "support/memory_files.hpp"

namespace {

struct Outcome {
  std::unique_ptr<hiscat::RunState> state = std::make_unique<hiscat::RunState>();
  std::optional<hiscat::FailureNumber> failure;
};

Outcome load(const std::string& bytes, hiscat::PlotKind kind, std::size_t blockSize) {
  hiscat::testing::MemoryFiles files(blockSize);
  files.add("F", bytes);
  Outcome outcome;
  outcome.state->fileName = "F";
  try {
    hiscat::loadData(*outcome.state, kind, files);
    const int rows = outcome.state->data.rowCount;
    if (rows < 0 || rows > hiscat::MaxRows) __builtin_trap();
  } catch (const hiscat::Failure& failure) {
    outcome.failure = failure.number();
  }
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t smallBlock = 1 + size % 7;
  for (auto kind : {hiscat::PlotKind::Histogram, hiscat::PlotKind::Scatter}) {
    const Outcome whole = load(bytes, kind, hiscat::testing::MemoryBytes::WholeFile);
    const Outcome cut = load(bytes, kind, smallBlock);
    if (whole.failure != cut.failure) __builtin_trap();
    if (whole.failure) continue;
    const hiscat::DataSet& a = whole.state->data;
    const hiscat::DataSet& b = cut.state->data;
    if (a.rowCount != b.rowCount || a.overLimit != b.overLimit) __builtin_trap();
    if (whole.state->lineText != cut.state->lineText) __builtin_trap();
    if (!sameColumn(a.xColumn, b.xColumn, a.rowCount)) __builtin_trap();
    if (kind == hiscat::PlotKind::Scatter && !sameColumn(a.yColumn, b.yColumn, a.rowCount)) __builtin_trap();
  }
  return 0;
}

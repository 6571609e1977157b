// Loading and plotting a full file of 1500 rows, the largest run there is.
//   cmake -S . -B build-bench -DHISCAT_TESTS=ON -DHISCAT_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target plot_bench && ./build-bench/bench/plot_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "data/loader.hpp"
#include "plot/plots.hpp"
#include "support/memory_files.hpp"
#include "support/virtual_terminal.hpp"

namespace {

// Row i holds i * 0.731 with six decimals, so x climbs evenly; the first two-column row is
// "0.731000,37".
std::string fullFile(bool twoColumns) {
  std::string bytes;
  for (int i = 1; i <= hiscat::MaxRows; ++i) {
    bytes += std::to_string(i * 0.731);
    if (twoColumns) {
      bytes += ',';
      // 37 and 1009 share no factor, so y jumps about within 0 to 1008 and repeats only after 1009
      // rows: row 27 gives 999, row 28 gives 27.
      bytes += std::to_string((i * 37) % 1009);
    }
    bytes += "\r\n";
  }
  return bytes;
}

// The file text is built once, before the timed loop; setting up the state, terminal and console
// is timed with the load and the plot.
void run(benchmark::State& bench, hiscat::PlotKind kind) {
  hiscat::testing::MemoryFiles files;
  files.add("data", fullFile(kind == hiscat::PlotKind::Scatter));
  for (auto _ : bench) {
    // Each pass needs a new state, because the plot rescales the loaded columns in place.
    auto state = std::make_unique<hiscat::RunState>();
    state->fileName = "data";
    hiscat::testing::VirtualTerminal keys;
    // Queued before drawing, for the key the plot reads at its panel.
    keys.type("x");
    hiscat::Console console(keys);
    hiscat::loadData(*state, kind, files);
    if (kind == hiscat::PlotKind::Histogram) {
      hiscat::drawHistogram(console, *state);
    } else {
      hiscat::drawScatterPlot(console, *state);
    }
    benchmark::DoNotOptimize(console.screen().cell(12, 28));
  }
}

void LoadAndDrawHistogram(benchmark::State& bench) { run(bench, hiscat::PlotKind::Histogram); }
void LoadAndDrawScatterPlot(benchmark::State& bench) { run(bench, hiscat::PlotKind::Scatter); }

}  // namespace

BENCHMARK(LoadAndDrawHistogram)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadAndDrawScatterPlot)->Unit(benchmark::kMicrosecond);

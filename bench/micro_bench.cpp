// The pieces of a run one by one: number text both ways, the loader, the two
// plots' computation and the renderer's bytes for a full plot screen.
//   cmake -S . -B build-bench -DHISCAT_TESTS=ON -DHISCAT_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target micro_bench && ./build-bench/bench/micro_bench
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

#include "base/number_format.hpp"
#include "base/number_parse.hpp"
#include "data/loader.hpp"
#include "plot/plots.hpp"
#include "support/memory_files.hpp"
#include "support/virtual_terminal.hpp"
#include "term/render.hpp"

namespace {

using namespace hiscat;

// Positive readings with one decimal, as a sensor log holds them.
std::string readings(bool twoColumns) {
  std::string bytes;
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % 100000;
  };
  for (int i = 1; i <= MaxRows; ++i) {
    const unsigned a = next() % 4800 + 8;
    bytes += std::to_string(a / 10) + '.' + std::to_string(a % 10);
    if (twoColumns) {
      const unsigned b = next() % 875 + 120;
      bytes += ' ' + std::to_string(b / 10) + '.' + std::to_string(b % 10);
    }
    bytes += "\r\n";
  }
  return bytes;
}

void FormatSingle(benchmark::State& bench) {
  const std::array<float, 8> values = {0.0f, 1500.0f, -3.25f, 0.1f, 123456.7f, 1.234568e7f, -4.5e-12f, 47.9f};
  std::size_t i = 0;
  for (auto _ : bench) {
    std::string text = formatSingle(values[i++ % values.size()]);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(FormatSingle);

void ParseNumber(benchmark::State& bench, NumberRules rules) {
  const std::array<std::string_view, 8> texts = {"0",        "1500",         "-3.25",    ".1",
                                                 "123456.7", "1.234568E+07", "-4.5D-12", "47.9"};
  std::size_t i = 0;
  for (auto _ : bench) {
    auto value = parseNumber(texts[i++ % texts.size()], rules);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK_CAPTURE(ParseNumber, Keyboard, NumberRules::Keyboard);
BENCHMARK_CAPTURE(ParseNumber, File, NumberRules::File);

void Load(benchmark::State& bench, PlotKind kind) {
  testing::MemoryFiles files;
  files.add("data", readings(kind == PlotKind::Scatter));
  auto state = std::make_unique<RunState>();
  state->fileName = "data";
  for (auto _ : bench) {
    loadData(*state, kind, files);
    benchmark::DoNotOptimize(state->rawX);
  }
  bench.SetItemsProcessed(bench.iterations() * MaxRows);
}
BENCHMARK_CAPTURE(Load, OneColumn1500, PlotKind::Histogram)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Load, TwoColumns1500, PlotKind::Scatter)->Unit(benchmark::kMicrosecond);

std::unique_ptr<RunState> loaded(PlotKind kind) {
  testing::MemoryFiles files;
  files.add("data", readings(kind == PlotKind::Scatter));
  auto state = std::make_unique<RunState>();
  state->fileName = "data";
  loadData(*state, kind, files);
  return state;
}

void draw(Console& console, RunState& state, PlotKind kind) {
  if (kind == PlotKind::Histogram) {
    drawHistogram(console, state);
  } else {
    drawScatterPlot(console, state);
  }
}

// Scans, rescales, bins (or maps every pair to a cell) and draws into the
// screen model, up to the panel's key; the loaded columns copied afresh each
// time because the plot rescales them in place.
void Plot(benchmark::State& bench, PlotKind kind) {
  const std::unique_ptr<RunState> start = loaded(kind);
  auto state = std::make_unique<RunState>();
  for (auto _ : bench) {
    *state = *start;
    testing::VirtualTerminal keys;
    keys.type("x");
    Console console(keys);
    draw(console, *state, kind);
    benchmark::DoNotOptimize(console.screen().cell(12, 28));
  }
}
BENCHMARK_CAPTURE(Plot, Histogram1500, PlotKind::Histogram)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Plot, Scatter1500, PlotKind::Scatter)->Unit(benchmark::kMicrosecond);

// The plot screen as the program ends up showing it.
Screen plotScreen(PlotKind kind) {
  std::unique_ptr<RunState> state = loaded(kind);
  testing::VirtualTerminal keys;
  keys.type("x");
  Console console(keys);
  draw(console, *state, kind);
  return console.screen();
}

void RenderFullScreen(benchmark::State& bench, PlotKind kind) {
  const Screen screen = plotScreen(kind);
  std::size_t bytes = 0;
  for (auto _ : bench) {
    std::string out = Renderer(GlyphMode::Utf8).frame(screen, CursorShape::Hidden);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(RenderFullScreen, Histogram, PlotKind::Histogram);
BENCHMARK_CAPTURE(RenderFullScreen, Scatter, PlotKind::Scatter);

// From a cleared screen to the plot: two frames through the renderer.
void RenderPlotAfterClearedScreen(benchmark::State& bench) {
  Screen cleared;
  cleared.clearScreen();
  const Screen plot = plotScreen(PlotKind::Histogram);
  std::size_t bytes = 0;
  for (auto _ : bench) {
    Renderer renderer(GlyphMode::Utf8);
    renderer.frame(cleared, CursorShape::Underline);
    std::string out = renderer.frame(plot, CursorShape::Hidden);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(RenderPlotAfterClearedScreen);

}  // namespace

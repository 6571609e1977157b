// Any file loads into the fixed arrays or fails with a numbered failure.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/loader.hpp"
#include "support/memory_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hiscat::testing::MemoryFiles files;
  files.add("F", std::string(reinterpret_cast<const char*>(data), size));
  for (auto kind : {hiscat::PlotKind::Histogram, hiscat::PlotKind::Scatter}) {
    auto state = std::make_unique<hiscat::RunState>();
    state->fileName = "F";
    try {
      hiscat::loadData(*state, kind, files);
      if (state->data.rowCount < 0 || state->data.rowCount > hiscat::MaxRows) __builtin_trap();
    } catch (const hiscat::Failure&) {
    }
  }
  return 0;
}

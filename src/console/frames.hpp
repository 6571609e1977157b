#pragma once
// The four double-line box frames the screens share.

#include <cstdint>

#include "console/console.hpp"

namespace hiscat {

struct FrameBox {
  std::int16_t top;
  std::int16_t bottom;
  std::int16_t left;
  std::int16_t right;
};

constexpr FrameBox MenuFrame{6, 20, 17, 63};
constexpr FrameBox HelpFrame{6, 17, 3, 50};
constexpr FrameBox PlotFrame{2, 23, 2, 54};
constexpr FrameBox PanelFrame{2, 23, 56, 78};

// Writes the border cells only, each as a one-character line; the interior
// and everything outside stay as they are.
void drawFrame(Console& console, const FrameBox& frame);

// Puts one code page 437 character at a cell as a one-character line.
void drawCell(Console& console, int row, int column, unsigned char code);

}  // namespace hiscat

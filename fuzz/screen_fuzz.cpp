// The writing rules hold the cursor inside the screen whatever is written.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/failure.hpp"
#include "console/screen.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hiscat::Screen screen;
  std::size_t i = 0;
  while (i + 2 < size) {
    const std::uint8_t op = data[i];
    const std::uint8_t a = data[i + 1];
    const std::uint8_t b = data[i + 2];
    i += 3;
    try {
      switch (op % 6) {
        case 0: screen.moveTo(a % 30, b % 90); break;
        case 1: {
          const std::size_t length = std::min<std::size_t>(a, size - i);
          screen.writeText(std::string_view(reinterpret_cast<const char*>(data + i), length));
          i += length;
          break;
        }
        case 2: {
          const std::size_t length = std::min<std::size_t>(a, size - i);
          screen.writeLine(std::string_view(reinterpret_cast<const char*>(data + i), length));
          i += length;
          break;
        }
        case 3: screen.clearScreen(); break;
        case 4: screen.setColors(a % 40, b % 20); break;
        case 5: screen.lineEnd(); break;
      }
    } catch (const hiscat::Failure&) {
    }
    if (screen.cursorRow() < 1 || screen.cursorRow() > 25 || screen.cursorColumn() < 1 ||
        screen.cursorColumn() > 81) {
      __builtin_trap();
    }
  }
  return 0;
}

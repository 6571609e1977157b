// Any text parses to a single, a rejection or a numbered failure, and the
// single's text is never longer than 14 characters.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/failure.hpp"
#include "console/number_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (auto rules : {hiscat::NumberRules::Keyboard, hiscat::NumberRules::File}) {
    try {
      if (auto value = hiscat::parseNumber(text, rules)) {
        if (hiscat::formatSingle(*value).size() > 14) __builtin_trap();
      }
    } catch (const hiscat::Failure&) {
    }
  }
  return 0;
}

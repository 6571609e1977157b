#pragma once
// The escape sequences terminals send for the console's keys, as data: the
// decoder looks a complete sequence up here, and the tests walk every row.

#include <span>
#include <string_view>

#include "console/key.hpp"

namespace hiscat {

struct KeySequence {
  std::string_view bytes;
  KeyEvent event;
};

// Every row starts with ESC and is a whole sequence (none is the prefix of
// another). Single bytes and lone Escape are decoded by the decoder itself.
std::span<const KeySequence> keySequences();

}  // namespace hiscat

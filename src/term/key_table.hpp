#pragma once
// What terminal bytes mean as the console's keys, as data: the decoder looks
// control bytes and complete sequences up here, and the tests walk every row.

#include <array>
#include <span>
#include <string_view>

#include "term/key.hpp"

namespace hiscat {

struct KeySequence {
  std::string_view bytes;
  KeyEvent event;
};

// Every row starts with ESC and is a whole sequence (none is the prefix of
// another). Lone Escape is decoded by the decoder itself.
std::span<const KeySequence> keySequences();

// The key of each byte 0..31 when it comes on its own (27 is never looked up:
// ESC starts a sequence or, alone, is Escape). Byte 127 is Backspace.
const std::array<KeyEvent, 32>& controlKeys();

}  // namespace hiscat

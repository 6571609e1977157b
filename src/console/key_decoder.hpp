#pragma once
// Terminal input bytes to console keys. Pure and resumable: bytes may arrive
// split anywhere; time enters only through expire(), which the back end calls
// when no further byte came within 50 ms while a prefix is pending.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/key.hpp"

namespace hiscat {

enum class InputEncoding { Utf8, SingleByte };

class KeyDecoder {
 public:
  // Utf8: bytes 128..255 are UTF-8, decoded to code page 437 codes.
  // SingleByte: bytes 128..255 are code page 437 codes themselves.
  explicit KeyDecoder(InputEncoding encoding) : encoding_(encoding) {}

  void feed(std::string_view bytes);
  // The next decoded key, if one is complete.
  std::optional<KeyEvent> next();
  // True while bytes wait for more to tell what they are (a lone Escape, the
  // start of an escape sequence or of a UTF-8 character).
  bool pending() const { return !partial_.empty() || discarding_ != Discard::None; }
  // No more bytes came in time: a lone Escape becomes Key::Escape, any other
  // pending prefix one Key::Unknown.
  void expire();
  // True when a decoded key of this kind waits to be taken.
  bool holds(Key key) const;
  // Forgets every byte and key not yet taken.
  void clear();

 private:
  void decode();
  void emit(KeyEvent event) { ready_.push_back(event); }

  // Inside an over-long escape sequence, dropping it up to its final byte.
  enum class Discard { None, CsiParameters, Intermediates, Ss3Parameters };

  InputEncoding encoding_;
  std::string partial_;  // an incomplete sequence at the head of input
  Discard discarding_ = Discard::None;
  std::deque<KeyEvent> ready_;   // complete keys not yet taken
};

}  // namespace hiscat

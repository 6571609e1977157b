#pragma once
// Terminal input bytes to console keys. Pure and resumable: bytes may arrive
// split anywhere; time enters only as an argument: a prefix still pending
// EscapeDelay after its last byte came is expired (expireIfDue), or the back
// end calls expire() itself.
//
// The terminal's answers to the questions asked of it at start (DCS and OSC
// strings, ESC [ ? ... reports) come in among the keys; they are kept whole
// as reports, however split, and are never keys.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "term/key.hpp"

namespace hiscat {

enum class InputEncoding { Utf8, SingleByte };

class KeyDecoder {
 public:
  // Utf8: bytes 128..255 are UTF-8, decoded to code page 437 codes.
  // SingleByte: bytes 128..255 are code page 437 codes themselves.
  explicit KeyDecoder(InputEncoding encoding) : encoding_(encoding) {}

  using Clock = std::chrono::steady_clock;
  // How long a lone Escape or a cut-off sequence waits for its next byte.
  static constexpr std::chrono::milliseconds EscapeDelay{50};

  void feed(std::string_view bytes);
  // The same, for bytes read at `now`: a prefix they leave pending waits
  // EscapeDelay from then.
  void feed(std::string_view bytes, Clock::time_point now);
  // expire() once a pending prefix has waited EscapeDelay; true if it did.
  bool expireIfDue(Clock::time_point now);
  // When the pending prefix expires, if one is pending.
  std::optional<Clock::time_point> expiresAt() const;
  // The next decoded key, if one is complete.
  std::optional<KeyEvent> next();
  // True while bytes wait for more to tell what they are (a lone Escape, the
  // start of an escape sequence or of a UTF-8 character).
  bool pending() const { return !partial_.empty() || discarding_ != Discard::None || report_ != Report::None; }
  // No more bytes came in time: a lone Escape becomes Key::Escape, any other
  // pending prefix one Key::Unknown.
  void expire();
  // True when a decoded key of this kind waits to be taken.
  bool holds(Key key) const;
  // Takes every decoded key of this kind out of the keys waiting; true if
  // there was one.
  bool remove(Key key);
  // How many decoded keys wait to be taken.
  std::size_t keysReady() const { return ready_.size(); }
  // Forgets every byte and key not yet taken. A report half read is no
  // typed key and is read on to its end.
  void clear();
  // The next whole report, ESC to terminator, if one came: DCS (ESC P ... ST),
  // OSC (ESC ] ... BEL or ST), or ESC [ ? parameters and a final byte.
  std::optional<std::string> takeReport();
  // Bytes kept for a key not yet complete: never more than the longest
  // sequence kept whole, however much is fed at once.
  std::size_t heldBytes() const { return partial_.size(); }

 private:
  void decode();
  void emit(KeyEvent event) { ready_.push_back(event); }
  // Takes the report's bytes from `position` on; the new position.
  std::size_t readReport(std::size_t position);
  void endReport(bool whole);

  // Inside an over-long escape sequence, dropping it up to its final byte.
  enum class Discard { None, CsiParameters, Intermediates, Ss3Parameters };
  // Inside a report: a string (up to BEL for OSC, or ST), or a control
  // sequence after ESC [ ?.
  enum class Report { None, String, Private };

  InputEncoding encoding_;
  std::string partial_;  // an incomplete sequence at the head of input
  Discard discarding_ = Discard::None;
  bool digitsOnly_ = false;     // the parameters dropped so far are all digits
  std::deque<KeyEvent> ready_;  // complete keys not yet taken
  Report report_ = Report::None;
  std::string reportText_;  // the report so far
  bool reportTooLong_ = false;
  std::deque<std::string> reports_;  // whole reports not yet taken
  Clock::time_point lastInput_{};    // when the bytes of the pending prefix last came
};

}  // namespace hiscat

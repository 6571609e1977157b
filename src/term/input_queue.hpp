#pragma once
// The keys a keyboard sent, waiting to be taken. Pure: the back end feeds the
// bytes it read with the time they came, says when the input has ended, and
// takes keys; it never decides what the bytes mean.
//
// - A typed Ctrl+C acts at once, like the signal: the keys typed before it
//   and not yet taken are dropped, with the rest of the read it came in,
//   and the break comes next.
// - A lone Escape (or a cut-off sequence) becomes a key only after
//   KeyDecoder::EscapeDelay of real silence: bytes that came in time but are
//   not read yet, because this process was held up, still belong to it.
// - After the end of input and the keys before it, EndOfInput, forever.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "term/key.hpp"
#include "term/key_decoder.hpp"

namespace hiscat {

class InputQueue {
 public:
  using Clock = KeyDecoder::Clock;

  explicit InputQueue(InputEncoding encoding) : decoder_(encoding) {}

  // Bytes read at `now`.
  void feed(std::string_view bytes, Clock::time_point now);
  // No more bytes will come; a prefix left over is what it is.
  void endInput();

  // The next key, or nothing when none is complete. bytesUnread() tells
  // whether bytes wait unread on the input; it is asked only when a
  // pending prefix is due to expire at `now`.
  template <typename BytesUnread>
  std::optional<KeyEvent> take(Clock::time_point now, BytesUnread&& bytesUnread) {
    if (auto key = takeDecoded()) return key;
    if (expireIfQuiet(now, bytesUnread)) {
      if (auto key = takeDecoded()) return key;
    }
    if (ended_) return KeyEvent{Key::EndOfInput, 0};
    return std::nullopt;
  }
  // Expires a pending prefix that is due at `now` with no bytes unread; for
  // the back end before it reads bytes that came later. True if it did.
  template <typename BytesUnread>
  bool expireIfQuiet(Clock::time_point now, BytesUnread&& bytesUnread) {
    if (!decoder_.pending() || !dueAt(now) || bytesUnread()) return false;
    decoder_.expire();
    return true;
  }

  // True when a decoded key waits to be taken: a frame drawn now would be
  // out of date at once.
  bool keyWaiting();
  // When a wait for bytes must end so that a pending prefix can expire.
  std::optional<Clock::time_point> wakeAt() const { return decoder_.expiresAt(); }
  bool ended() const { return ended_; }
  // True once for a typed Ctrl+C that waits to be taken; keys fed after it stay.
  bool takeBreak() { return std::exchange(typedBreak_, false); }
  // Whether a typed Ctrl+C waits to be taken, leaving it there.
  bool breakWaiting() const { return typedBreak_; }
  // Takes every typed Ctrl+Z out of the keys waiting, for work that reads
  // no keys: true if there was one. The keys around it stay.
  bool takeStop();
  bool stopWaiting() const;
  // How many keys wait decoded: the ones the bytes fed so far make.
  std::size_t keysHeld() const { return decoder_.keysReady() + (peeked_ ? 1 : 0) + (typedBreak_ ? 1 : 0); }
  // The next report of the terminal's (an answer to a question asked), kept
  // apart from the keys; see KeyDecoder::takeReport.
  std::optional<std::string> takeReport() { return decoder_.takeReport(); }
  // Forgets every byte and key not yet taken; an ended input stays ended.
  void clear();

 private:
  std::optional<KeyEvent> takeDecoded();
  bool dueAt(Clock::time_point now) const;

  KeyDecoder decoder_;
  std::optional<KeyEvent> peeked_;  // decoded ahead by keyWaiting
  bool typedBreak_ = false;         // a Ctrl+C came in the bytes fed last
  bool ended_ = false;
};

}  // namespace hiscat

/*
 * Hands out a typed break first, then the peeked key, then the decoder's queue, so looking ahead
 * does not change the order of the keys.
 */
#include "term/input_queue.hpp"

#include <utility>

namespace hiscat {

void InputQueue::feed(std::string_view bytes, Clock::time_point now) {
  decoder_.feed(bytes, now);
  // Looked for once per read, not once per key taken, so that a long paste
  // costs no more than its length.
  if (decoder_.holds(Key::Break)) {
    decoder_.clear();
    peeked_.reset();
    typedBreak_ = true;
  }
}

void InputQueue::endInput() {
  // A prefix still pending becomes a key here, so it comes before the end of input.
  decoder_.expire();
  ended_ = true;
}

std::optional<KeyEvent> InputQueue::takeDecoded() {
  if (typedBreak_) {
    typedBreak_ = false;
    return KeyEvent{Key::Break, 0};
  }
  if (peeked_) return std::exchange(peeked_, std::nullopt);
  return decoder_.next();
}

bool InputQueue::takeStop() {
  const bool peekedStop = peeked_ && peeked_->key == Key::Suspend;
  if (peekedStop) peeked_.reset();
  // The removal stands first in the || so that it runs even when the peeked key was a stop.
  return decoder_.remove(Key::Suspend) || peekedStop;
}

bool InputQueue::stopWaiting() const {
  return (peeked_ && peeked_->key == Key::Suspend) || decoder_.holds(Key::Suspend);
}

bool InputQueue::dueAt(Clock::time_point now) const {
  const auto at = decoder_.expiresAt();
  return at && *at <= now;
}

bool InputQueue::keyWaiting() {
  if (!peeked_) peeked_ = decoder_.next();
  return peeked_.has_value();
}

void InputQueue::clear() {
  decoder_.clear();
  peeked_.reset();
  typedBreak_ = false;
}

}  // namespace hiscat

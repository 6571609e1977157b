// The keyboard's policy without a descriptor: a typed Ctrl+C before the keys
// typed ahead of it, a lone Escape only after real silence, the end of input.
#include "term/input_queue.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace hiscat {
namespace {

using namespace std::chrono_literals;
using Clock = InputQueue::Clock;

// Time is passed in by the caller, so the tests step through delays by adding to this point and
// never sleep.
const Clock::time_point Start{};
constexpr KeyEvent character(char c) { return KeyEvent{Key::Character, static_cast<std::uint8_t>(c)}; }
constexpr KeyEvent Break{Key::Break, 0};
constexpr KeyEvent EscapeKey{Key::Escape, 0};
constexpr KeyEvent End{Key::EndOfInput, 0};

// Passed to take as its question whether bytes wait unread; this answer says the line is quiet, so
// a prefix that is due may expire.
const auto Silent = [] { return false; };

// Stops at the first empty answer or at the end of input, which is left out of the result. The
// check for End is needed because an ended queue returns it on every take, and the loop would
// never finish.
std::vector<KeyEvent> drain(InputQueue& queue, Clock::time_point now) {
  std::vector<KeyEvent> keys;
  while (auto key = queue.take(now, Silent)) {
    if (*key == End) break;
    keys.push_back(*key);
  }
  return keys;
}

TEST(InputQueue, TypedCtrlCDropsTheKeysTypedBeforeItAndComesFirst) {
  InputQueue queue(InputEncoding::Utf8);
  queue.feed("abc", Start);
  ASSERT_TRUE(queue.keyWaiting());  // 'a' decoded ahead, as present does
  // The break drops the decoded 'a', the undecoded "bc" and Enter, and also "xyz", which follows
  // it in the same read.
  queue.feed("\r\x03xyz", Start);
  EXPECT_EQ(drain(queue, Start), std::vector<KeyEvent>{Break});
  // What comes after the read holding the break is kept.
  queue.feed("q", Start);
  EXPECT_EQ(drain(queue, Start), std::vector<KeyEvent>{character('q')});
}

TEST(InputQueue, LoneEscapeExpiresOnlyAfterSilence) {
  InputQueue queue(InputEncoding::Utf8);
  queue.feed("\x1b", Start);
  EXPECT_EQ(queue.take(Start + 10ms, Silent), std::nullopt);
  ASSERT_TRUE(queue.wakeAt().has_value());
  EXPECT_EQ(*queue.wakeAt(), Start + KeyDecoder::EscapeDelay);

  // Due, but bytes wait unread: they may complete the sequence.
  int asked = 0;
  const auto unread = [&] {
    ++asked;
    return true;
  };
  // The prefix is 60 ms old and so past its delay, but the callback reports unread bytes. It must
  // stay whole, or the "[A" fed next would be read as two characters instead of finishing the Up
  // key.
  EXPECT_EQ(queue.take(Start + 60ms, unread), std::nullopt);
  EXPECT_EQ(asked, 1);
  queue.feed("[A", Start + 61ms);
  EXPECT_EQ(queue.take(Start + 62ms, unread), (KeyEvent{Key::Up, 0}));

  queue.feed("\x1b", Start + 100ms);
  // Exactly 50 ms after the feed the Escape is due; the next test shows that 49 ms is still too
  // early.
  EXPECT_EQ(queue.take(Start + 150ms, Silent), EscapeKey);
  EXPECT_FALSE(queue.wakeAt().has_value());
}

// A decoded key, an empty queue and a prefix 1 ms short of its delay are all answered without
// calling the callback, so the count stays 0.
TEST(InputQueue, SilenceIsAskedOnlyWhenAPrefixIsDue) {
  InputQueue queue(InputEncoding::Utf8);
  int asked = 0;
  const auto unread = [&] {
    ++asked;
    return false;
  };
  queue.feed("x", Start);
  EXPECT_EQ(queue.take(Start, unread), character('x'));
  EXPECT_EQ(queue.take(Start, unread), std::nullopt);
  queue.feed("\x1b", Start);
  EXPECT_EQ(queue.take(Start + 49ms, unread), std::nullopt);
  EXPECT_EQ(asked, 0);
}

TEST(InputQueue, EndOfInputResolvesThePrefixThenLastsForever) {
  InputQueue queue(InputEncoding::Utf8);
  queue.feed("x\x1b", Start);
  // No time passes in this test: the end of input alone turns the pending prefix into an Escape,
  // after the 'x' typed before it.
  queue.endInput();
  EXPECT_EQ(queue.take(Start, Silent), character('x'));
  EXPECT_EQ(queue.take(Start, Silent), EscapeKey);
  EXPECT_EQ(queue.take(Start, Silent), End);
  EXPECT_EQ(queue.take(Start, Silent), End);
  // Clearing drops keys but does not reopen the input.
  queue.clear();
  EXPECT_TRUE(queue.ended());
  EXPECT_EQ(queue.take(Start, Silent), End);
}

TEST(InputQueue, ClearForgetsKeysBytesAndATypedBreak) {
  InputQueue queue(InputEncoding::Utf8);
  queue.feed("ab\x03", Start);
  queue.feed("cd\x1b[1", Start);
  ASSERT_TRUE(queue.keyWaiting());
  queue.clear();
  EXPECT_FALSE(queue.keyWaiting());
  // One second is well past the escape delay, so a leftover "\x1b[1" would surface here as a key,
  // as would the break or "cd".
  EXPECT_EQ(queue.take(Start + 1s, Silent), std::nullopt);
}

TEST(InputQueue, KeyWaitingKeepsTheKeyInItsPlace) {
  InputQueue queue(InputEncoding::SingleByte);
  EXPECT_FALSE(queue.keyWaiting());
  queue.feed("\xb1z", Start);
  EXPECT_TRUE(queue.keyWaiting());
  // Asked twice on purpose: looking ahead must neither use up the key nor move it behind 'z'.
  EXPECT_TRUE(queue.keyWaiting());
  EXPECT_EQ(drain(queue, Start), (std::vector<KeyEvent>{KeyEvent{Key::Character, 0xb1}, character('z')}));
}

}  // namespace
}  // namespace hiscat

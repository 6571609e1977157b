// The decoder over time and over large inputs, and what its keys do in an
// answer: the escape timeout with time as an input, the whole key table in
// one read, unknown and overlong sequences as one bell, invalid UTF-8 that
// never holds a key back, and a paste of 64 KiB.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "console/console.hpp"
#include "term/key_decoder.hpp"
#include "term/key_table.hpp"

namespace hiscat {
namespace {

using namespace std::chrono_literals;
using Keys = std::vector<KeyEvent>;
using Clock = KeyDecoder::Clock;

constexpr KeyEvent key(Key k, std::uint8_t code = 0) { return KeyEvent{k, code}; }
constexpr KeyEvent character(char c) { return KeyEvent{Key::Character, static_cast<std::uint8_t>(c)}; }
constexpr KeyEvent unknown() { return KeyEvent{Key::Unknown, 0}; }

Keys drain(KeyDecoder& decoder) {
  Keys keys;
  while (auto event = decoder.next()) keys.push_back(*event);
  return keys;
}

// Bytes arriving at given times after a start, as the back end sees them:
// before each read the timeout may strike, and once more at the end.
struct Arrival {
  Clock::duration at;
  std::string bytes;
};

Keys decodeOverTime(const std::vector<Arrival>& arrivals, Clock::duration end) {
  const Clock::time_point start{};
  KeyDecoder decoder(InputEncoding::Utf8);
  Keys keys;
  for (const Arrival& arrival : arrivals) {
    decoder.expireIfDue(start + arrival.at);
    decoder.feed(arrival.bytes, start + arrival.at);
    for (const KeyEvent& event : drain(decoder)) keys.push_back(event);
  }
  decoder.expireIfDue(start + end);
  for (const KeyEvent& event : drain(decoder)) keys.push_back(event);
  return keys;
}

TEST(KeyDecoderTiming, EscapeWaitsFiftyMillisecondsForTheRestOfItsKey) {
  struct Case {
    const char* what;
    std::vector<Arrival> arrivals;
    Clock::duration end;
    Keys keys;
  };
  const std::vector<Case> cases = {
      {"Escape, 30 ms, [A: Up", {{0ms, "\x1b"}, {30ms, "[A"}}, 200ms, {key(Key::Up)}},
      {"Escape, 80 ms, x: Escape then x", {{0ms, "\x1b"}, {80ms, "x"}}, 200ms, {key(Key::Escape), character('x')}},
      {"Escape, 49 ms, [A: Up", {{0ms, "\x1b"}, {49ms, "[A"}}, 200ms, {key(Key::Up)}},
      {"Escape, 50 ms, [A: Escape then [ and A",
       {{0ms, "\x1b"}, {50ms, "[A"}},
       200ms,
       {key(Key::Escape), character('['), character('A')}},
      // The wait starts again with every byte of the sequence.
      {"Escape, 40 ms, [, 40 ms, A: Up", {{0ms, "\x1b"}, {40ms, "["}, {80ms, "A"}}, 200ms, {key(Key::Up)}},
      {"ESC [, 60 ms, A: one unknown key, then A", {{0ms, "\x1b["}, {60ms, "A"}}, 200ms, {unknown(), character('A')}},
      {"a lone Escape at the end", {{0ms, "a\x1b"}}, 50ms, {character('a'), key(Key::Escape)}},
      {"a lone Escape, not yet due", {{0ms, "\x1b"}}, 49ms, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeOverTime(c.arrivals, c.end), c.keys) << c.what;
}

TEST(KeyDecoderTiming, ExpiresOnlyWhilePendingAndSaysWhen) {
  KeyDecoder decoder(InputEncoding::Utf8);
  const Clock::time_point start{};
  EXPECT_EQ(decoder.expiresAt(), std::nullopt);
  decoder.feed("abc", start);
  EXPECT_EQ(decoder.expiresAt(), std::nullopt);
  EXPECT_FALSE(decoder.expireIfDue(start + 1h));
  EXPECT_EQ(drain(decoder), (Keys{character('a'), character('b'), character('c')}));

  decoder.feed("\x1b[1", start + 10ms);
  EXPECT_EQ(decoder.expiresAt(), start + 60ms);
  EXPECT_FALSE(decoder.expireIfDue(start + 59ms));
  EXPECT_TRUE(decoder.expireIfDue(start + 60ms));
  EXPECT_EQ(decoder.expiresAt(), std::nullopt);
  EXPECT_EQ(drain(decoder), Keys{unknown()});
}

// All rows in one read, in order, then all of them one byte at a time.
TEST(KeyDecoderTiming, TheWholeKeyTableInOneReadAndByteByByte) {
  std::string bytes;
  Keys expected;
  for (const KeySequence& row : keySequences()) {
    bytes += row.bytes;
    expected.push_back(row.event);
  }
  KeyDecoder whole(InputEncoding::Utf8);
  whole.feed(bytes);
  EXPECT_FALSE(whole.pending());
  EXPECT_EQ(drain(whole), expected);

  KeyDecoder bytewise(InputEncoding::Utf8);
  Keys keys;
  for (char c : bytes) {
    bytewise.feed(std::string_view(&c, 1));
    for (const KeyEvent& event : drain(bytewise)) keys.push_back(event);
  }
  EXPECT_FALSE(bytewise.pending());
  EXPECT_EQ(keys, expected);
}

// Invalid UTF-8 of one to three bytes, each followed by an ASCII letter: the
// letter comes out with the same read, so no timeout is ever needed.
TEST(KeyDecoderTiming, InvalidUtf8NeverHoldsTheNextKeyBack) {
  auto endsWithTheLetter = [](const std::string& bad) {
    KeyDecoder decoder(InputEncoding::Utf8);
    decoder.feed(bad + "q");
    const Keys keys = drain(decoder);
    return !decoder.pending() && !keys.empty() && keys.back() == character('q') && keys.size() <= bad.size() + 1;
  };
  for (int first = 0x80; first <= 0xff; ++first) {
    const std::string one(1, static_cast<char>(first));
    EXPECT_TRUE(endsWithTheLetter(one)) << "byte " << first;
    for (int second = 0; second <= 0xff; ++second) {
      if (second == 0x1b) continue;  // an Escape waits for its own key
      const std::string two = one + static_cast<char>(second);
      ASSERT_TRUE(endsWithTheLetter(two)) << "bytes " << first << " " << second;
    }
  }
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    std::string three;
    for (int i = 0; i < 3; ++i) three += static_cast<char>(0x80 + random() % 0x80);
    ASSERT_TRUE(endsWithTheLetter(three)) << round;
  }
}

// A paste of 64 KiB: every key is ready after the one read that brought it,
// and however the paste is fed the decoder keeps only the bytes of one key
// still incomplete, never the paste, so each byte is looked at a bounded
// number of times.
TEST(KeyDecoderTiming, APasteOf64KiBIsDecodedAtOnceWithBoundedHolding) {
  std::mt19937 random(64);
  const std::string pieces[] = {
      "a",      "1",         " ",      ",",        "\r",        "\xc3\xa9", "\xe2\x96\x92",
      "\x1b[A", "\x1b[1;5D", "\x1bOP", "\x1b[99~", "\x1b[200~", "\xff",     "\x1b[" + std::string(100, '2') + "~"};
  std::string paste;
  while (paste.size() < 64 * 1024) paste += pieces[random() % std::size(pieces)];

  KeyDecoder once(InputEncoding::Utf8);
  once.feed(paste);
  EXPECT_FALSE(once.pending());
  EXPECT_EQ(once.heldBytes(), 0u);
  const Keys keys = drain(once);
  EXPECT_GT(keys.size(), 5000u);

  // The back end's reads of 4 KiB, and single bytes: the same keys, and at
  // no point more held than one escape sequence kept whole.
  for (const std::size_t read : {std::size_t{4096}, std::size_t{1}}) {
    KeyDecoder decoder(InputEncoding::Utf8);
    Keys pieceKeys;
    std::size_t mostHeld = 0;
    for (std::size_t at = 0; at < paste.size(); at += read) {
      decoder.feed(std::string_view(paste).substr(at, read));
      mostHeld = std::max(mostHeld, decoder.heldBytes());
      for (const KeyEvent& event : drain(decoder)) pieceKeys.push_back(event);
    }
    EXPECT_LE(mostHeld, 32u) << "reads of " << read;
    EXPECT_EQ(pieceKeys, keys) << "reads of " << read;
  }

  // One escape sequence as long as the paste itself is one key, held no longer.
  KeyDecoder overlong(InputEncoding::Utf8);
  overlong.feed("\x1b[" + std::string(64 * 1024, '1'));
  EXPECT_LE(overlong.heldBytes(), 32u);
  overlong.feed("~z");
  EXPECT_EQ(drain(overlong), (Keys{unknown(), character('z')}));
}

// A terminal whose keys come from bytes through the decoder, all read at once.
class ByteTerminal : public Terminal {
 public:
  explicit ByteTerminal(std::string_view bytes) : decoder_(InputEncoding::Utf8) {
    decoder_.feed(bytes);
    decoder_.expire();
  }
  void present(const Screen&, CursorShape) override {}
  std::optional<KeyEvent> readKey(bool) override {
    if (auto event = decoder_.next()) return event;
    return KeyEvent{Key::EndOfInput, 0};
  }
  void bell() override { ++bells; }
  bool takeBreak() override { return false; }
  void discardTypedKeys() override { decoder_.clear(); }

  int bells = 0;

 private:
  KeyDecoder decoder_;
};

TEST(KeyDecoderTiming, AnUnknownOrOverlongSequenceInAnAnswerIsOneBell) {
  const std::string sequences[] = {"\x1b[99~", "\x1b[200~", "\x1b[" + std::string(997, '1') + "~",
                                   "\x1b[" + std::string(500, '1') + std::string(497, ' ') + "~",
                                   "\x1bO" + std::string(998, '5') + "P"};
  for (const std::string& sequence : sequences) {
    ByteTerminal terminal("ab" + sequence + "c\r");
    Console console(terminal);
    EXPECT_EQ(console.readText(""), "abc") << sequence.substr(0, 8);
    EXPECT_EQ(terminal.bells, 1) << sequence.substr(0, 8);
  }
}

}  // namespace
}  // namespace hiscat

#include "term/key_decoder.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "term/key_table.hpp"

namespace hiscat {

// Readable keys in failure messages (internal: other tests may print keys too).
static void PrintTo(const KeyEvent& event, std::ostream* os) {
  *os << "{key " << static_cast<int>(event.key) << ", code " << static_cast<int>(event.code) << "}";
}

namespace {

using Keys = std::vector<KeyEvent>;

constexpr KeyEvent key(Key k, std::uint8_t code = 0) { return KeyEvent{k, code}; }
constexpr KeyEvent character(std::uint8_t code) { return KeyEvent{Key::Character, code}; }
constexpr KeyEvent unknown() { return KeyEvent{Key::Unknown, 0}; }

Keys drain(KeyDecoder& decoder) {
  Keys keys;
  while (auto event = decoder.next()) keys.push_back(*event);
  return keys;
}

// Feeds the chunks one after another, taking the keys after each.
Keys decode(const std::vector<std::string>& chunks, InputEncoding encoding = InputEncoding::Utf8) {
  KeyDecoder decoder(encoding);
  Keys keys;
  for (const std::string& chunk : chunks) {
    decoder.feed(chunk);
    for (const KeyEvent& event : drain(decoder)) keys.push_back(event);
  }
  return keys;
}

Keys decode(const std::string& bytes, InputEncoding encoding = InputEncoding::Utf8) {
  return decode(std::vector<std::string>{bytes}, encoding);
}

std::string printable(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    if (c == '\x1b') {
      text += "ESC ";
    } else {
      text += c;
      text += ' ';
    }
  }
  return text;
}

TEST(KeyTable, RowsAreDistinctAndNoneStartsAnother) {
  const auto rows = keySequences();
  for (const KeySequence& row : rows) {
    ASSERT_GE(row.bytes.size(), 3u);
    EXPECT_EQ(row.bytes[0], '\x1b');
    for (const KeySequence& other : rows) {
      if (&row == &other) continue;
      EXPECT_FALSE(other.bytes.starts_with(row.bytes)) << printable(row.bytes) << "/ " << printable(other.bytes);
    }
  }
}

// The table itself is data; this list is the terminal's key table as the
// user's documentation gives it, so a row missing from the data shows here.
TEST(KeyTable, HoldsEveryDocumentedSequence) {
  struct Case {
    std::string_view bytes;
    KeyEvent event;
  };
  // clang-format off
  const Case cases[] = {
      {"\x1b[D", key(Key::Left)},       {"\x1b[C", key(Key::Right)},      {"\x1b[A", key(Key::Up)},
      {"\x1b[B", key(Key::Down)},       {"\x1bOD", key(Key::Left)},       {"\x1bOC", key(Key::Right)},
      {"\x1bOA", key(Key::Up)},         {"\x1bOB", key(Key::Down)},       {"\x1b[H", key(Key::Home)},
      {"\x1bOH", key(Key::Home)},       {"\x1b[1~", key(Key::Home)},      {"\x1b[7~", key(Key::Home)},
      {"\x1b[F", key(Key::End)},        {"\x1bOF", key(Key::End)},        {"\x1b[4~", key(Key::End)},
      {"\x1b[8~", key(Key::End)},       {"\x1b[2~", key(Key::Insert)},    {"\x1b[3~", key(Key::Delete)},
      {"\x1b[5~", key(Key::PageUp)},    {"\x1b[6~", key(Key::PageDown)},  {"\x1b[1;5D", key(Key::CtrlLeft)},
      {"\x1b[1;5C", key(Key::CtrlRight)}, {"\x1b[1;5F", key(Key::CtrlEnd)}, {"\x1b[5D", key(Key::CtrlLeft)},
      {"\x1b[5C", key(Key::CtrlRight)}, {"\x1bOd", key(Key::CtrlLeft)},   {"\x1bOc", key(Key::CtrlRight)},
      {"\x1bOP", key(Key::Function, 1)}, {"\x1bOQ", key(Key::Function, 2)}, {"\x1bOR", key(Key::Function, 3)},
      {"\x1bOS", key(Key::Function, 4)}, {"\x1b[11~", key(Key::Function, 1)}, {"\x1b[12~", key(Key::Function, 2)},
      {"\x1b[13~", key(Key::Function, 3)}, {"\x1b[14~", key(Key::Function, 4)}, {"\x1b[[A", key(Key::Function, 1)},
      {"\x1b[[B", key(Key::Function, 2)}, {"\x1b[[C", key(Key::Function, 3)}, {"\x1b[[D", key(Key::Function, 4)},
      {"\x1b[15~", key(Key::Function, 5)}, {"\x1b[17~", key(Key::Function, 6)}, {"\x1b[18~", key(Key::Function, 7)},
      {"\x1b[19~", key(Key::Function, 8)}, {"\x1b[20~", key(Key::Function, 9)}, {"\x1b[21~", key(Key::Function, 10)},
      {"\x1b[23~", key(Key::Function, 11)}, {"\x1b[24~", key(Key::Function, 12)}, {"\x1b[[E", key(Key::Function, 5)},
      {"\x1b[13;5u", key(Key::CtrlEnter)}, {"\x1b[27;5;13~", key(Key::CtrlEnter)},
  };
  // clang-format on
  const auto rows = keySequences();
  for (const Case& c : cases) {
    bool found = false;
    for (const KeySequence& row : rows) found = found || (row.bytes == c.bytes && row.event == c.event);
    EXPECT_TRUE(found) << printable(c.bytes);
  }
}

// Every row, whole and split at every byte boundary, in both encodings: one
// key, nothing left over, and nothing before the last byte.
TEST(KeyDecoder, EveryTableSequenceAtEverySplit) {
  for (const InputEncoding encoding : {InputEncoding::Utf8, InputEncoding::SingleByte}) {
    for (const KeySequence& row : keySequences()) {
      const std::string bytes(row.bytes);
      for (std::size_t split = 1; split < bytes.size(); ++split) {
        KeyDecoder decoder(encoding);
        decoder.feed(bytes.substr(0, split));
        EXPECT_EQ(decoder.next(), std::nullopt) << printable(bytes) << "split at " << split;
        EXPECT_TRUE(decoder.pending());
        decoder.feed(bytes.substr(split));
        EXPECT_EQ(drain(decoder), Keys{row.event}) << printable(bytes) << "split at " << split;
        EXPECT_FALSE(decoder.pending());
      }
      // One byte at a time, followed by a plain key that must stay itself.
      std::vector<std::string> bytewise;
      for (char c : bytes + "x") bytewise.emplace_back(1, c);
      EXPECT_EQ(decode(bytewise, encoding), (Keys{row.event, character('x')})) << printable(bytes);
    }
  }
}

// Each control byte is decided here, once: the line editor and pollKey see
// only what these keys are.
TEST(KeyDecoder, SingleBytes) {
  std::vector<KeyEvent> expected(128);
  for (int b = 32; b < 127; ++b) expected[b] = character(static_cast<std::uint8_t>(b));
  const std::pair<int, KeyEvent> controls[] = {
      {0, unknown()},
      {1, character(1)},
      {2, key(Key::CtrlLeft, 2)},
      {3, key(Key::Break)},
      {4, character(4)},
      {5, key(Key::CtrlEnd, 5)},
      {6, key(Key::CtrlRight, 6)},
      {7, key(Key::Unknown, 7)},
      {8, key(Key::Backspace)},
      {9, key(Key::Tab)},
      {10, key(Key::Enter)},
      {11, key(Key::Home, 11)},
      {12, key(Key::Unknown, 12)},
      {13, key(Key::Enter)},
      {14, key(Key::End, 14)},
      {15, character(15)},
      {16, character(16)},
      {17, character(17)},
      {18, key(Key::Insert, 18)},
      {19, character(19)},
      {20, key(Key::CtrlT, 20)},
      {21, key(Key::Escape, 21)},
      {22, character(22)},
      {23, character(23)},
      {24, character(24)},
      {25, character(25)},
      {26, key(Key::Suspend)},
      {28, unknown()},
      {29, unknown()},
      {30, unknown()},
      {31, unknown()},
      {127, key(Key::Backspace)},
  };
  for (const auto& [b, event] : controls) expected[b] = event;
  for (int b = 0; b < 128; ++b) {
    if (b == 27) continue;
    for (const InputEncoding encoding : {InputEncoding::Utf8, InputEncoding::SingleByte}) {
      EXPECT_EQ(decode(std::string(1, static_cast<char>(b)), encoding), Keys{expected[b]}) << "byte " << b;
    }
  }
}

TEST(KeyDecoder, LoneEscapeNeedsTheTimeout) {
  KeyDecoder decoder(InputEncoding::Utf8);
  decoder.feed("\x1b");
  EXPECT_EQ(decoder.next(), std::nullopt);
  EXPECT_TRUE(decoder.pending());
  decoder.expire();
  EXPECT_EQ(drain(decoder), Keys{key(Key::Escape)});
  EXPECT_FALSE(decoder.pending());
  // The next key after the timeout is a key of its own, not Alt with it.
  decoder.feed("a");
  EXPECT_EQ(drain(decoder), Keys{character('a')});
  // Nothing pending: the timeout changes nothing.
  decoder.expire();
  EXPECT_EQ(decoder.next(), std::nullopt);
}

TEST(KeyDecoder, ExpiredPrefixIsOneUnknownKey) {
  for (const std::string prefix :
       {"\x1b[", "\x1bO", "\x1b[1;", "\x1b[[", "\x1b\x1b", "\x1b\x1b[1", "\xe2\x96", "\x1b\xc3"}) {
    KeyDecoder decoder(InputEncoding::Utf8);
    decoder.feed(prefix);
    EXPECT_TRUE(decoder.pending()) << printable(prefix);
    decoder.expire();
    decoder.feed("a");
    EXPECT_EQ(drain(decoder), (Keys{unknown(), character('a')})) << printable(prefix);
  }
}

// The terminal's answers to the questions asked at start are reports, kept
// whole and apart from the keys however the reads split them; the keys around
// them are decoded as ever.
TEST(KeyDecoder, AnswersSplitAnywhereAreReportsAndNoKeys) {
  const std::string answers[] = {
      "\x1bP1$r2 q\x1b\\",                       // DECRQSS: a steady block
      "\x1bP0$r\x1b\\",                          // DECRQSS: not known
      "\x1b]12;rgb:ffff/ffff/ffff\a",            // the cursor colour, BEL-ended
      "\x1b]12;rgb:0000/8080/ffff\x1b\\",        // ... ST-ended
      "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",  // device attributes, longer than any key
      "\x1b[?1;2$y",                             // a mode report
  };
  std::string all;
  for (const std::string& answer : answers) all += answer;
  const std::string input = "a" + all + "\x1b[Ab";
  const Keys expected{character('a'), key(Key::Up), character('b')};
  for (std::size_t first = 0; first <= input.size(); ++first) {
    for (std::size_t second = first; second <= input.size(); ++second) {
      KeyDecoder decoder(InputEncoding::Utf8);
      Keys keys;
      for (const std::string& chunk :
           {input.substr(0, first), input.substr(first, second - first), input.substr(second)}) {
        decoder.feed(chunk);
        for (const KeyEvent& event : drain(decoder)) keys.push_back(event);
      }
      ASSERT_EQ(keys, expected) << "split at " << first << " and " << second;
      EXPECT_FALSE(decoder.pending());
      for (const std::string& answer : answers) EXPECT_EQ(decoder.takeReport(), answer);
      EXPECT_EQ(decoder.takeReport(), std::nullopt);
    }
  }
}

TEST(KeyDecoder, AReportIsCutShortByAnotherEscapeAndKeepsNothing) {
  KeyDecoder decoder(InputEncoding::Utf8);
  // An OSC string broken off by a new sequence: the sequence is a key.
  decoder.feed("\x1b]12;rgb:ff\x1b[Ax");
  EXPECT_EQ(drain(decoder), (Keys{key(Key::Up), character('x')}));
  EXPECT_EQ(decoder.takeReport(), std::nullopt);
  // CAN cancels a string; a report too long for any answer is read to its end and dropped.
  decoder.feed("\x1bPabc\x18y\x1b]" + std::string(2000, '9') + "\az");
  EXPECT_EQ(drain(decoder), (Keys{character('y'), character('z')}));
  EXPECT_EQ(decoder.takeReport(), std::nullopt);
  EXPECT_LE(decoder.heldBytes(), 2u);
}

// Alt+Shift+P and Alt+] begin as an answer would; alone, they are one
// unknown key once the wait for more is over, as any cut-off sequence.
TEST(KeyDecoder, AStringOpenedAndLeftIsOneUnknownKey) {
  for (const std::string opening : {"\x1bP", "\x1b]", "\x1b]12;rgb:ff/", "\x1b[?1;", "\x1bPab\x1b"}) {
    KeyDecoder decoder(InputEncoding::Utf8);
    decoder.feed(opening);
    EXPECT_TRUE(decoder.pending()) << printable(opening);
    EXPECT_EQ(drain(decoder), Keys{}) << printable(opening);
    decoder.expire();
    decoder.feed("a");
    EXPECT_EQ(drain(decoder), (Keys{unknown(), character('a')})) << printable(opening);
    EXPECT_EQ(decoder.takeReport(), std::nullopt);
  }
}

// Dropping typed keys keeps an answer half read: its rest is no key either.
TEST(KeyDecoder, ClearingKeysReadsAHalfReadAnswerOn) {
  KeyDecoder decoder(InputEncoding::Utf8);
  decoder.feed("ab\x1bP1$r2");
  decoder.clear();
  decoder.feed(" q\x1b");
  decoder.clear();
  decoder.feed("\\c");
  EXPECT_EQ(drain(decoder), Keys{character('c')});
  EXPECT_EQ(decoder.takeReport(), "\x1bP1$r2 q\x1b\\");
}

TEST(KeyDecoder, UnknownAndAltSequencesAreOneKey) {
  struct Case {
    std::string bytes;
    const char* what;
  };
  const Case cases[] = {
      {"\x1b[99~", "unknown tilde key"},
      {"\x1b[1;3A", "Alt+Up"},
      {"\x1b[1;2P", "Shift+F1"},
      {"\x1b[Z", "Shift+Tab"},
      {"\x1b[200~", "bracketed paste start"},
      {"\x1b[2 q", "intermediate byte"},
      {"\x1bOx", "unknown SS3 key"},
      {"\x1bO5P", "SS3 with a modifier"},
      {"\x1b[[Z", "unknown Linux console key"},
      {"\x1b"
       "a",
       "Alt+a"},
      {"\x1b"
       "A",
       "Alt+Shift+a"},
      {"\x1b\r", "Alt+Enter"},
      {"\x1b\x7f", "Alt+Backspace"},
      {"\x1b\x03", "Alt+Ctrl+C"},
      {"\x1b\x1b[A", "Alt+Up, old style"},
      {"\x1b\x1bOP", "Alt+F1, old style"},
      {"\x1b\xc3\xa9", "Alt+e acute"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.bytes + "z"), (Keys{unknown(), character('z')})) << c.what;
    // Split anywhere, still one key.
    for (std::size_t split = 1; split < c.bytes.size(); ++split) {
      EXPECT_EQ(decode({c.bytes.substr(0, split), c.bytes.substr(split) + "z"}), (Keys{unknown(), character('z')}))
          << c.what << ", split at " << split;
    }
  }
}

TEST(KeyDecoder, BrokenSequencesGiveBackTheByteThatBrokeThem) {
  EXPECT_EQ(decode("\x1b[\r"), (Keys{unknown(), key(Key::Enter)}));
  EXPECT_EQ(decode("\x1b[1\x1b[A"), (Keys{unknown(), key(Key::Up)}));
  EXPECT_EQ(decode("\x1bO\t"), (Keys{unknown(), key(Key::Tab)}));
  EXPECT_EQ(decode("\x1b\x1b"
                   "a"),
            (Keys{unknown(), character('a')}));  // Alt+Escape, then a
}

TEST(KeyDecoder, OverlongSequenceIsDroppedAsOneKey) {
  const std::string digits(1000, '1');
  EXPECT_EQ(decode("\x1b[" + digits + "~x"), (Keys{unknown(), character('x')}));
  EXPECT_EQ(decode(std::vector<std::string>{"\x1b[", digits, digits, "~x"}), (Keys{unknown(), character('x')}));
  KeyDecoder decoder(InputEncoding::Utf8);
  decoder.feed("\x1b[" + digits);
  EXPECT_TRUE(decoder.pending());
  decoder.expire();
  decoder.feed("5");
  EXPECT_EQ(drain(decoder), (Keys{unknown(), character('5')}));
}

// Past the longest sequence kept whole, the dropped rest still ends where a
// whole read would end it: rxvt's `$` after digits is a final byte, after
// other parameters an intermediate one.
TEST(KeyDecoder, OverlongSequenceEndsAlikeHoweverItIsSplit) {
  const std::string digits = "\x1b[1" + std::string(29, '6');
  const std::string alt = "\x1b" + digits;
  const std::string mixed = "\x1b[1;" + std::string(29, '6');
  struct Case {
    std::string bytes;
    Keys keys;
  };
  const std::vector<Case> cases = {
      {digits + "$~", {unknown(), character('~')}},
      {alt + "$~", {unknown(), character('~')}},
      {mixed + "$~x", {unknown(), character('x')}},
      {digits + std::string(100, '6') + "$~", {unknown(), character('~')}},
      {"\x1bO" + std::string(40, '1') + "$~", {unknown(), character('$'), character('~')}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.bytes), c.keys) << printable(c.bytes);
    std::vector<std::string> bytewise;
    for (char b : c.bytes) bytewise.emplace_back(1, b);
    EXPECT_EQ(decode(bytewise), c.keys) << printable(c.bytes) << " byte by byte";
  }
}

TEST(KeyDecoder, Utf8Characters) {
  struct Case {
    std::string bytes;
    Keys keys;
  };
  const std::vector<Case> cases = {
      {"\xc3\xa9", {character(130)}},      // é
      {"\xe2\x96\x92", {character(177)}},  // ▒
      {"\xe2\x98\xba", {character(1)}},    // ☺
      {"\xe2\x8c\x82", {character(127)}},  // ⌂
      {"\xc2\xa0", {character(255)}},      // no-break space
      {"\xce\xb2", {character(225)}},      // β
      {"\xe2\x82\xac", {unknown()}},       // € is not in the code page
      {"\xf0\x9f\x98\x80", {unknown()}},   // an emoji
      {"a\xc3\xa9"
       "b",
       {character('a'), character(130), character('b')}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.bytes), c.keys) << printable(c.bytes);
    std::vector<std::string> bytewise;
    for (char b : c.bytes) bytewise.emplace_back(1, b);
    EXPECT_EQ(decode(bytewise), c.keys) << printable(c.bytes) << "byte by byte";
  }
}

TEST(KeyDecoder, InvalidUtf8IsUnknownPerBadByte) {
  struct Case {
    std::string bytes;
    Keys keys;
    const char* what;
  };
  const std::vector<Case> cases = {
      {"\x80"
       "a",
       {unknown(), character('a')},
       "stray continuation"},
      {"\xbf\xbf", {unknown(), unknown()}, "two stray continuations"},
      {"\xc3"
       "A",
       {unknown(), character('A')},
       "lead without continuation"},
      {"\xe2\x96"
       "A",
       {unknown(), character('A')},
       "three-byte lead cut short"},
      {"\xc0\xaf", {unknown(), unknown()}, "overlong slash"},
      {"\xe0\x80\xaf", {unknown(), unknown(), unknown()}, "overlong three-byte"},
      {"\xed\xa0\x80", {unknown(), unknown(), unknown()}, "surrogate"},
      {"\xf4\x90\x80\x80", {unknown(), unknown(), unknown(), unknown()}, "above U+10FFFF"},
      {"\xff\xfe", {unknown(), unknown()}, "never valid"},
      {"\xc3\x1b[A", {unknown(), key(Key::Up)}, "lead, then an arrow"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.what;
}

TEST(KeyDecoder, SingleByteModeTakesHighBytesAsCodes) {
  EXPECT_EQ(decode("\x82\xb1\xff", InputEncoding::SingleByte),
            (Keys{character(0x82), character(0xb1), character(0xff)}));
  // UTF-8 bytes are two codes here, and never pending.
  EXPECT_EQ(decode("\xc3\xa9", InputEncoding::SingleByte), (Keys{character(0xc3), character(0xa9)}));
  KeyDecoder decoder(InputEncoding::SingleByte);
  decoder.feed("\xc3");
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(drain(decoder), Keys{character(0xc3)});
  // Alt with a high byte is one key.
  EXPECT_EQ(decode("\x1b\xe9"
                   "a",
                   InputEncoding::SingleByte),
            (Keys{unknown(), character('a')}));
}

TEST(KeyDecoder, ClearDropsEverythingNotTaken) {
  KeyDecoder decoder(InputEncoding::Utf8);
  decoder.feed("ab\x1b[1");
  decoder.clear();
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(decoder.next(), std::nullopt);
  decoder.feed("A");  // not the end of the dropped sequence
  EXPECT_EQ(drain(decoder), Keys{character('A')});
  decoder.feed("\x1b[" + std::string(100, '2'));
  decoder.clear();
  decoder.feed("~");
  EXPECT_EQ(drain(decoder), Keys{character('~')});
}

// Any bytes: every feed returns, a timeout always empties the decoder, and
// how the stream is cut into reads never changes the keys.
TEST(KeyDecoder, ArbitraryBytesDecodeTheSameHoweverTheyAreSplit) {
  std::mt19937 random(12345);
  // Bytes that make sequences likely, and some of everything else.
  const std::string alphabet = "\x1b\x1b\x1b[[[OO;~~1255ADd\r\x7f\xc3\xa9\xe2\x96\x92\x80\xff";
  for (const InputEncoding encoding : {InputEncoding::Utf8, InputEncoding::SingleByte}) {
    for (int round = 0; round < 200; ++round) {
      std::string bytes;
      const int length = 1 + static_cast<int>(random() % 64);
      for (int i = 0; i < length; ++i) {
        bytes += random() % 4 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
      }
      KeyDecoder whole(encoding);
      whole.feed(bytes);
      Keys expected = drain(whole);
      whole.expire();
      for (const KeyEvent& event : drain(whole)) expected.push_back(event);
      EXPECT_FALSE(whole.pending());

      KeyDecoder pieces(encoding);
      Keys actual;
      for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t size = 1 + random() % 5;
        pieces.feed(bytes.substr(at, size));
        for (const KeyEvent& event : drain(pieces)) actual.push_back(event);
        at += size;
      }
      pieces.expire();
      for (const KeyEvent& event : drain(pieces)) actual.push_back(event);
      EXPECT_EQ(actual, expected) << printable(bytes);
      EXPECT_FALSE(pieces.pending());
      EXPECT_LE(expected.size(), bytes.size());
    }
  }
}

}  // namespace
}  // namespace hiscat

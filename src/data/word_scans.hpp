#pragma once
// Scans over the bytes of one block a word at a time: runs of NULs, blanks
// and plain text can be as long as the file (a sparse file is all NULs), so
// they are passed over eight bytes a step where the bytes allow it.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace hiscat::scan {

constexpr int Nul = 0;
constexpr int Tab = 9;
constexpr int LineFeed = 10;
constexpr int CarriageReturn = 13;
constexpr int CtrlZ = 26;
constexpr int Blank = 32;
constexpr int Comma = 44;

// The bytes a run of plain text stops at: NUL and Ctrl-Z always, and the
// ones named. A table, since the last bytes of a run are looked at one by one.
class StopBytes {
 public:
  constexpr StopBytes(std::initializer_list<int> bytes) {
    member_[Nul] = true;
    member_[CtrlZ] = true;
    for (const int byte : bytes) member_[static_cast<std::size_t>(byte)] = true;
  }
  constexpr bool holds(char c) const { return member_[static_cast<unsigned char>(c)]; }

 private:
  std::array<bool, 256> member_{};
};

inline constexpr StopBytes LineBreaks{CarriageReturn, LineFeed};
inline constexpr StopBytes FieldBreaks{Comma, Blank, Tab, CarriageReturn, LineFeed};

using Word = std::uint64_t;
constexpr Word Ones = 0x0101010101010101;
constexpr Word HighBits = 0x8080808080808080;

inline Word load(const char* at) {
  Word word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The high bit of each byte of the word that is zero, and of no other.
constexpr Word zeroBytes(Word word) { return ~(((word & ~HighBits) + ~HighBits) | word) & HighBits; }

// Whether each of the eight bytes is one of a, b and c.
constexpr bool allOf(Word word, int a, int b, int c) {
  const Word within = zeroBytes(word ^ (Ones * static_cast<Word>(a))) |
                      zeroBytes(word ^ (Ones * static_cast<Word>(b))) | zeroBytes(word ^ (Ones * static_cast<Word>(c)));
  return within == HighBits;
}

// Of a word: the high bit of each byte below the limit. The lowest one
// marked is exact, the first such byte in the data's order (a borrow only
// marks bytes after it); the words are in the data's order on a
// little-endian machine.
constexpr bool WordsInDataOrder = std::endian::native == std::endian::little;
constexpr Word bytesBelow(Word word, int limit) { return (word - Ones * static_cast<Word>(limit)) & ~word & HighBits; }
// The high bit of each byte that equals the byte given.
constexpr Word bytesEqual(Word word, int byte) { return zeroBytes(word ^ (Ones * static_cast<Word>(byte))); }

// The first byte from `at` on that is not NUL, or `end`. Four words a step,
// so that a block of NULs goes by at the speed of memory.
inline const char* pastNuls(const char* at, const char* end) {
  // Most calls stand on text already.
  if (at == end || *at != 0) return at;
  while (end - at >= 32) {
    if ((load(at) | load(at + 8) | load(at + 16) | load(at + 24)) != 0) break;
    at += 32;
  }
  while (end - at >= 8 && load(at) == 0) at += 8;
  while (at != end && *at == 0) ++at;
  return at;
}

// The first byte from `at` on that is none of a, b and c, or `end`.
inline const char* pastRun(const char* at, const char* end, int a, int b, int c) {
  // Most runs are a blank or two: the words only after the first eight.
  for (int i = 0; i < 8; ++i) {
    if (at == end || (*at != a && *at != b && *at != c)) return at;
    ++at;
  }
  while (end - at >= 8 && allOf(load(at), a, b, c)) at += 8;
  while (at != end && (*at == a || *at == b || *at == c)) ++at;
  return at;
}

// The end of a line's run of text: the first line end, NUL or Ctrl-Z from
// `at` on, or `end`. A line is mostly text, so it is passed over eight bytes
// at a time while none of them is below a blank, and the first one below
// lands on its byte at once; a control byte that breaks no line (a tab) is
// stepped over and the words go on after it.
inline const char* lineRunEnd(const char* at, const char* end) {
  for (;;) {
    while (end - at >= 8) {
      const Word below = bytesBelow(load(at), Blank);
      if (below != 0) {
        if constexpr (WordsInDataOrder) at += std::countr_zero(below) / 8;
        break;
      }
      at += 8;
    }
    // At most eight bytes here, one of them below a blank, before the
    // words go on.
    const char* const stretch = end - at > 8 ? at + 8 : end;
    while (at != stretch && !LineBreaks.holds(*at)) ++at;
    if (at == end || LineBreaks.holds(*at)) return at;
  }
}

// The same for a field's run: up to a byte that is a blank or below, or a
// comma.
inline const char* fieldRunEnd(const char* at, const char* end) {
  while (end - at >= 8) {
    const Word word = load(at);
    const Word stops = bytesBelow(word, Blank + 1) | bytesEqual(word, Comma);
    if (stops != 0) {
      if constexpr (WordsInDataOrder) at += std::countr_zero(stops) / 8;
      break;
    }
    at += 8;
  }
  while (at != end && !FieldBreaks.holds(*at)) ++at;
  return at;
}

}  // namespace hiscat::scan

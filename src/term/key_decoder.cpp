#include "term/key_decoder.hpp"

#include <algorithm>

#include "term/cp437.hpp"
#include "term/key_table.hpp"

namespace hiscat {

namespace {

constexpr char Esc = '\x1b';
// An escape sequence still open after this many bytes is no key any terminal
// sends; the rest of it is dropped instead of being kept.
constexpr std::size_t MaxSequenceLength = 32;
// A report longer than this is no answer to a question the program asked; it
// is read to its end and dropped.
constexpr std::size_t MaxReportLength = 512;
constexpr char Bel = '\a';

// What the bytes at the head of the input are: a whole key of `length`
// bytes, or the start of one that needs more bytes.
struct Scan {
  bool complete;
  std::size_t length;
  KeyEvent event;
};

constexpr Scan incomplete() { return Scan{false, 0, {}}; }
constexpr Scan complete(std::size_t length, KeyEvent event) { return Scan{true, length, event}; }
constexpr Scan unknown(std::size_t length) { return complete(length, KeyEvent{Key::Unknown, 0}); }

std::uint8_t byteAt(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

bool inRange(std::uint8_t b, std::uint8_t low, std::uint8_t high) { return b >= low && b <= high; }

KeyEvent singleByte(std::uint8_t b) {
  if (b < controlKeys().size()) return controlKeys()[b];
  if (b == 127) return {Key::Backspace, 0};
  return {Key::Character, b};
}

KeyEvent lookUp(std::string_view sequence) {
  for (const KeySequence& row : keySequences()) {
    if (row.bytes == sequence) return row.event;
  }
  return {Key::Unknown, 0};
}

// One UTF-8 character. A malformed one is one Unknown for its longest valid
// start, so the byte that broke it is decoded afresh.
Scan scanUtf8(std::string_view s) {
  const std::uint8_t lead = byteAt(s, 0);
  std::size_t length = 0;
  char32_t scalar = 0;
  std::uint8_t secondLow = 0x80;
  std::uint8_t secondHigh = 0xBF;
  if (inRange(lead, 0xC2, 0xDF)) {
    length = 2;
    scalar = lead & 0x1F;
  } else if (inRange(lead, 0xE0, 0xEF)) {
    length = 3;
    scalar = lead & 0x0F;
    if (lead == 0xE0) secondLow = 0xA0;   // no overlong forms
    if (lead == 0xED) secondHigh = 0x9F;  // no surrogates
  } else if (inRange(lead, 0xF0, 0xF4)) {
    length = 4;
    scalar = lead & 0x07;
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;  // nothing above U+10FFFF
  } else {
    return unknown(1);  // a stray continuation byte, C0, C1 or F5..FF
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= s.size()) return incomplete();
    const std::uint8_t b = byteAt(s, i);
    const bool fits = i == 1 ? inRange(b, secondLow, secondHigh) : inRange(b, 0x80, 0xBF);
    if (!fits) return unknown(i);
    scalar = (scalar << 6) | (b & 0x3F);
  }
  if (auto code = unicodeToCp437(scalar)) return complete(length, KeyEvent{Key::Character, *code});
  return unknown(length);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Parameter bytes, (for CSI) intermediate bytes, then the final byte, from
// position `start`. A byte that fits none of them ends the sequence short.
Scan scanControl(std::string_view s, std::size_t start, bool intermediates) {
  std::size_t i = start;
  while (i < s.size() && inRange(byteAt(s, i), 0x30, 0x3F)) ++i;
  // rxvt ends its shifted editing keys with `$`, an intermediate byte,
  // straight after a number: ESC [ 7 $ is Shift+Home.
  const std::string_view parameters = s.substr(start, i - start);
  if (intermediates && i < s.size() && s[i] == '$' && !parameters.empty() &&
      std::all_of(parameters.begin(), parameters.end(), isDigit)) {
    return complete(i + 1, lookUp(s.substr(0, i + 1)));
  }
  if (intermediates) {
    while (i < s.size() && inRange(byteAt(s, i), 0x20, 0x2F)) ++i;
  }
  if (i == s.size()) return incomplete();
  if (!inRange(byteAt(s, i), 0x40, 0x7E)) return unknown(i);
  return complete(i + 1, lookUp(s.substr(0, i + 1)));
}

Scan scanKey(std::string_view s, InputEncoding encoding);

// s starts with ESC.
Scan scanEscape(std::string_view s, InputEncoding encoding) {
  if (s.size() < 2) return incomplete();
  const char second = s[1];
  if (second == '[') {
    if (s.size() < 3) return incomplete();
    if (s[2] == '[') {
      // Linux console function keys: ESC [ [ letter.
      if (s.size() < 4) return incomplete();
      if (!inRange(byteAt(s, 3), 0x20, 0x7E)) return unknown(3);
      return complete(4, lookUp(s.substr(0, 4)));
    }
    return scanControl(s, 2, true);
  }
  if (second == 'O') {
    if (s.size() < 3) return incomplete();
    return scanControl(s, 2, false);
  }
  if (second == Esc) {
    // Alt with Escape, or Alt with a key that sends a sequence.
    if (s.size() < 3) return incomplete();
    if (s[2] != '[' && s[2] != 'O') return unknown(2);
    const Scan inner = scanEscape(s.substr(1), encoding);
    return inner.complete ? unknown(inner.length + 1) : inner;
  }
  // Alt with an ordinary key.
  const Scan inner = scanKey(s.substr(1), encoding);
  return inner.complete ? unknown(inner.length + 1) : inner;
}

Scan scanKey(std::string_view s, InputEncoding encoding) {
  const std::uint8_t b = byteAt(s, 0);
  if (b == 0x1b) return scanEscape(s, encoding);
  if (b < 0x80) return complete(1, singleByte(b));
  if (encoding == InputEncoding::SingleByte) return complete(1, KeyEvent{Key::Character, b});
  return scanUtf8(s);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
  partial_.append(bytes);
  decode();
}

void KeyDecoder::feed(std::string_view bytes, Clock::time_point now) {
  feed(bytes);
  if (pending()) lastInput_ = now;
}

bool KeyDecoder::expireIfDue(Clock::time_point now) {
  if (!pending() || now - lastInput_ < EscapeDelay) return false;
  expire();
  return true;
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::expiresAt() const {
  if (!pending()) return std::nullopt;
  return lastInput_ + EscapeDelay;
}

std::size_t KeyDecoder::readReport(std::size_t position) {
  while (position < partial_.size()) {
    const char c = partial_[position];
    if (report_ == Report::Private) {
      const std::uint8_t b = byteAt(partial_, position);
      if (!inRange(b, 0x20, 0x7E)) {
        // Cut short: the byte is read afresh.
        endReport(false);
        return position;
      }
      reportText_ += c;
      ++position;
      if (inRange(b, 0x40, 0x7E)) {
        endReport(true);
        return position;
      }
      continue;
    }
    if (c == Esc) {
      // ST is ESC \; any other escape ends the string and is read afresh.
      if (position + 1 == partial_.size()) return position;
      const bool st = partial_[position + 1] == '\\';
      if (st) {
        reportText_ += "\x1b\\";
        position += 2;
      }
      endReport(st);
      return position;
    }
    ++position;
    if (c == Bel && reportText_[1] == ']') {
      reportText_ += c;
      endReport(true);
      return position;
    }
    if (c == '\x18' || c == '\x1a') {  // CAN and SUB cancel a string
      endReport(false);
      return position;
    }
    if (reportText_.size() < MaxReportLength) {
      reportText_ += c;
    } else {
      reportTooLong_ = true;
    }
  }
  return position;
}

void KeyDecoder::endReport(bool whole) {
  if (whole && !reportTooLong_) reports_.push_back(std::move(reportText_));
  reportText_.clear();
  reportTooLong_ = false;
  report_ = Report::None;
}

std::optional<std::string> KeyDecoder::takeReport() {
  if (reports_.empty()) return std::nullopt;
  std::string report = std::move(reports_.front());
  reports_.pop_front();
  return report;
}

void KeyDecoder::decode() {
  std::size_t position = 0;
  while (position < partial_.size()) {
    if (report_ != Report::None) {
      const std::size_t next = readReport(position);
      if (next == position && report_ != Report::None) break;  // an ESC that needs its next byte
      position = next;
      continue;
    }
    if (discarding_ != Discard::None) {
      // The same grammar as scanControl, without keeping the bytes.
      const std::uint8_t b = byteAt(partial_, position);
      if (inRange(b, 0x30, 0x3F) && discarding_ != Discard::Intermediates) {
        digitsOnly_ = digitsOnly_ && isDigit(static_cast<char>(b));
        ++position;
        continue;
      }
      // rxvt's `$` straight after a number ends the sequence, as in scanControl.
      if (b == '$' && discarding_ == Discard::CsiParameters && digitsOnly_) {
        discarding_ = Discard::None;
        emit(KeyEvent{Key::Unknown, 0});
        ++position;
        continue;
      }
      if (inRange(b, 0x20, 0x2F) && discarding_ != Discard::Ss3Parameters) {
        discarding_ = Discard::Intermediates;
        ++position;
        continue;
      }
      discarding_ = Discard::None;
      emit(KeyEvent{Key::Unknown, 0});
      if (inRange(b, 0x40, 0x7E)) ++position;
      continue;
    }
    if (partial_[position] == Esc && position + 1 < partial_.size()) {
      // No key begins ESC P, ESC ] or ESC [ ?: those are the terminal's answers.
      const char second = partial_[position + 1];
      const bool string = second == 'P' || second == ']';
      if (string || (second == '[' && position + 2 < partial_.size() && partial_[position + 2] == '?')) {
        report_ = string ? Report::String : Report::Private;
        const std::size_t start = string ? 2 : 3;
        reportText_.assign(partial_, position, start);
        position += start;
        continue;
      }
    }
    const std::string_view rest = std::string_view(partial_).substr(position);
    const Scan scan = scanKey(rest, encoding_);
    if (!scan.complete) {
      // Only parameter and intermediate bytes make a sequence this long.
      if (rest.size() >= MaxSequenceLength) {
        const bool ss3 = rest[1] == 'O' || (rest[1] == Esc && rest[2] == 'O');
        if (ss3) {
          discarding_ = Discard::Ss3Parameters;
        } else if (inRange(byteAt(rest, rest.size() - 1), 0x20, 0x2F)) {
          discarding_ = Discard::Intermediates;
        } else {
          discarding_ = Discard::CsiParameters;
          // Every byte after the introducer is a parameter byte here.
          const std::size_t start = rest[1] == Esc ? 3 : 2;
          digitsOnly_ = std::all_of(rest.begin() + static_cast<std::ptrdiff_t>(start), rest.end(), isDigit);
        }
        position = partial_.size();
      }
      break;
    }
    emit(scan.event);
    position += scan.length;
  }
  partial_.erase(0, position);
}

std::optional<KeyEvent> KeyDecoder::next() {
  if (ready_.empty()) return std::nullopt;
  const KeyEvent event = ready_.front();
  ready_.pop_front();
  return event;
}

void KeyDecoder::expire() {
  if (report_ != Report::None) {
    // A cut-off report, or Alt with P or ] typed: one unknown key, as
    // before reports were read.
    endReport(false);
    emit(KeyEvent{Key::Unknown, 0});
  } else if (discarding_ != Discard::None) {
    discarding_ = Discard::None;
    emit(KeyEvent{Key::Unknown, 0});
  } else if (partial_.size() == 1 && partial_[0] == Esc) {
    emit(KeyEvent{Key::Escape, 0});
  } else if (!partial_.empty()) {
    emit(KeyEvent{Key::Unknown, 0});
  }
  partial_.clear();
}

bool KeyDecoder::holds(Key key) const {
  return std::any_of(ready_.begin(), ready_.end(), [key](const KeyEvent& event) { return event.key == key; });
}

bool KeyDecoder::remove(Key key) {
  return std::erase_if(ready_, [key](const KeyEvent& event) { return event.key == key; }) > 0;
}

void KeyDecoder::clear() {
  // Within a report partial_ holds at most the ESC that may begin its ST.
  if (report_ == Report::None) partial_.clear();
  discarding_ = Discard::None;
  ready_.clear();
}

}  // namespace hiscat

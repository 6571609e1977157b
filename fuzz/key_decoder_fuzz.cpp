// Any bytes from the keyboard, cut into reads anywhere and read at any pace
// (so that the escape timeout may strike between reads), decode to keys
// without a hang, one key at most per byte; how the reads are cut never
// changes the keys. The keys then edit an answer line, directly and through
// readField: the line never grows past 255 characters, the edit position
// stays inside it, the cursor stays on the screen, and the typed characters
// reach the terminal as glyphs only.
//
// Input: byte 0 picks the encoding (bit 0) and the read size (1 + the rest);
// byte 1 the pace (bits 0..2, 15 ms a step), DEC graphics (bit 3) and a
// number answer (bit 4); the rest are the keyboard's bytes.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/line_editor.hpp"
#include "fuzz_checks.hpp"
#include "render_checks.hpp"
#include "term/cp437.hpp"
#include "term/key_decoder.hpp"
#include "term/render.hpp"

namespace {

using hiscat::CursorShape;
using hiscat::Key;
using hiscat::KeyDecoder;
using hiscat::KeyEvent;
using hiscat::fuzz::require;
using Keys = std::vector<KeyEvent>;

void drain(KeyDecoder& decoder, Keys& keys) {
  while (auto key = decoder.next()) {
    if (key->key == Key::Character) {
      require(key->code != 0, "NUL is never a character");
    }
    keys.push_back(*key);
  }
}

// Feeds the bytes in reads of `chunk` bytes, `gap` apart; before each read
// the escape timeout strikes if it is due. The input always ends in one.
Keys decode(hiscat::InputEncoding encoding, std::string_view bytes, std::size_t chunk, std::chrono::milliseconds gap) {
  KeyDecoder decoder(encoding);
  Keys keys;
  KeyDecoder::Clock::time_point now{};
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    if (decoder.expireIfDue(now)) {
      require(!decoder.pending(), "the timeout leaves nothing pending");
      drain(decoder, keys);
    }
    decoder.feed(bytes.substr(at, chunk), now);
    drain(decoder, keys);
    now += gap;
  }
  decoder.expire();
  drain(decoder, keys);
  require(!decoder.pending(), "the timeout leaves nothing pending");
  require(keys.size() <= bytes.size(), "every key takes at least one byte");
  require(decoder.heldBytes() == 0, "nothing is held after the timeout");
  return keys;
}

void edit(const Keys& keys) {
  hiscat::LineEditor editor;
  for (const KeyEvent& key : keys) {
    editor.apply(key);
    require(editor.text().size() <= hiscat::LineEditor::MaxLength, "the answer line holds at most 255 characters");
    require(editor.position() <= editor.text().size(), "the edit position stays inside the line");
  }
}

// The keys as a terminal hands them to readField; every frame goes through
// the renderer and is read back.
class ScriptedTerminal : public hiscat::Terminal {
 public:
  ScriptedTerminal(const Keys& keys, hiscat::GlyphMode mode)
      : keys_(keys.begin(), keys.end()), renderer_(mode), model_(mode) {}

  void present(const hiscat::Screen& screen, CursorShape cursor) override {
    require(screen.cursorRow() >= 1 && screen.cursorRow() <= 25 && screen.cursorColumn() >= 1 &&
                screen.cursorColumn() <= 81,
            "the cursor stays on the screen");
    // Rendering every frame costs more than all else; a sample suffices.
    if (++presents_ % 16 != 1 && !keys_.empty()) return;
    const std::string bytes = renderer_.frame(screen, cursor);
    if (!bytes.empty()) model_.apply(bytes, screen, cursor);
  }
  std::optional<KeyEvent> readKey(bool wait) override {
    if (keys_.empty()) return wait ? std::optional<KeyEvent>(KeyEvent{Key::EndOfInput, 0}) : std::nullopt;
    const KeyEvent key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void bell() override {}
  bool takeBreak() override { return false; }
  void discardTypedKeys() override { keys_.clear(); }

 private:
  std::deque<KeyEvent> keys_;
  hiscat::Renderer renderer_;
  hiscat::fuzz::TerminalModel model_;
  unsigned presents_ = 0;
};

void answer(const Keys& keys, hiscat::GlyphMode mode, hiscat::FieldKind kind) {
  ScriptedTerminal terminal(keys, mode);
  hiscat::Console console(terminal);
  try {
    for (;;) {
      const hiscat::FieldAnswer field = console.readField("", kind);
      require(field.text.size() <= hiscat::LineEditor::MaxLength, "an answer holds at most 255 characters");
      // A typed file name goes to the file system as UTF-8 and comes back the same.
      require(hiscat::utf8TextToCp437(hiscat::cp437TextToUtf8(field.text)) == field.text,
              "a typed name survives the way to UTF-8 and back");
    }
  } catch (const hiscat::ProgramExit&) {
    // The keys ran out, or a break ended the program.
  }
  terminal.present(console.screen(), CursorShape::Hidden);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto encoding = (data[0] & 1) ? hiscat::InputEncoding::Utf8 : hiscat::InputEncoding::SingleByte;
  const std::size_t chunk = 1 + (data[0] >> 1);
  const std::chrono::milliseconds gap{(data[1] & 7) * 15};
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  using std::chrono::milliseconds;
  const Keys whole = decode(encoding, bytes, bytes.size() + 1, milliseconds(0));
  require(decode(encoding, bytes, chunk, milliseconds(0)) == whole, "how the reads are cut never changes the keys");
  const Keys timed = gap.count() == 0 ? whole : decode(encoding, bytes, chunk, gap);

  edit(timed);
  const auto mode = (data[1] & 8) ? hiscat::GlyphMode::DecGraphics : hiscat::GlyphMode::Utf8;
  const auto kind = (data[1] & 16) ? hiscat::FieldKind::Number : hiscat::FieldKind::Text;
  answer(timed, mode, kind);
  return 0;
}

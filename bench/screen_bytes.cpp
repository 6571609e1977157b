// One whole run in process, keys from the command line, to count the bytes
// of every frame twice: as the renderer sends them and as few as the screens
// need (LeastBytes). whole_run.py sets them beside the real program's output.
//   screen_bytes [--dec] [--typed] FILE KEYS   KEYS with \r, \n, \e, \\ escapes
// The keys come as from a pipe: all at once at the first wait, and, as the
// terminal back end does, a frame is not drawn while a key is already
// waiting (it would be out of date at once). --typed: one key at a time
// after each screen, as a person types, so that every screen is drawn.
// Prints: rendered=N least=M frames=F cells=C writes=W
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "base/failure.hpp"
#include "console/console.hpp"
#include "flow/run_driver.hpp"
#include "posix/posix_file.hpp"
#include "support/least_bytes.hpp"
#include "term/key_decoder.hpp"
#include "term/render.hpp"

namespace {

using namespace hiscat;

std::string unescape(const char* text) {
  std::string bytes;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '\\' || p[1] == '\0') {
      bytes += *p;
      continue;
    }
    ++p;
    switch (*p) {
      case 'r': bytes += '\r'; break;
      case 'n': bytes += '\n'; break;
      case 'e': bytes += '\x1b'; break;
      default: bytes += *p; break;
    }
  }
  return bytes;
}

// Keys as piped bytes; frames through the real renderer and the counter.
class CountingTerminal final : public Terminal {
 public:
  CountingTerminal(GlyphMode mode, const std::string& keys, bool typed)
      : decoder_(mode == GlyphMode::Utf8 ? InputEncoding::Utf8 : InputEncoding::SingleByte),
        renderer_(mode),
        least_(mode),
        keys_(keys),
        typed_(typed) {}

  void present(const Screen& screen, CursorShape cursor) override {
    if (!typed_ && fed_) {
      if (!peeked_) peeked_ = decoder_.next();
      if (peeked_) {
        owed_ = &screen;
        owedCursor_ = cursor;
        return;
      }
    }
    owed_ = nullptr;
    draw(screen, cursor);
  }
  std::optional<KeyEvent> readKey(bool) override {
    if (!fed_) {
      decoder_.feed(keys_);
      fed_ = true;
    }
    if (peeked_) return std::exchange(peeked_, std::nullopt);
    if (auto key = decoder_.next()) return key;
    decoder_.expire();
    if (auto key = decoder_.next()) return key;
    return KeyEvent{Key::EndOfInput, 0};
  }
  // The program ends: a frame still owed is drawn.
  void finish() {
    if (owed_ != nullptr) draw(*owed_, owedCursor_);
    owed_ = nullptr;
  }
  void bell() override {
    ++rendered_;
    ++writes_;
    least_.add(1);
  }
  bool takeBreak() override { return false; }
  void discardTypedKeys() override { decoder_.clear(); }

  void draw(const Screen& screen, CursorShape cursor) {
    const std::string bytes = renderer_.frame(screen, cursor);
    if (!bytes.empty()) {
      rendered_ += bytes.size();
      ++writes_;
    }
    least_.frame(screen, cursor);
    ++frames_;
  }

  void print() const {
    std::printf("rendered=%zu least=%zu frames=%d cells=%zu writes=%d\n", rendered_, least_.total(), frames_,
                least_.cells(), writes_);
  }

 private:
  KeyDecoder decoder_;
  Renderer renderer_;
  LeastBytes least_;
  std::string keys_;
  bool typed_;
  bool fed_ = false;
  std::optional<KeyEvent> peeked_;
  const Screen* owed_ = nullptr;
  CursorShape owedCursor_ = CursorShape::Hidden;
  std::size_t rendered_ = 0;
  int frames_ = 0;
  int writes_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  GlyphMode mode = GlyphMode::Utf8;
  bool typed = false;
  for (; first < argc && argv[first][0] == '-' && argv[first][1] == '-'; ++first) {
    if (std::strcmp(argv[first], "--dec") == 0) {
      mode = GlyphMode::DecGraphics;
    } else if (std::strcmp(argv[first], "--typed") == 0) {
      typed = true;
    } else {
      break;
    }
  }
  if (argc - first != 2) {
    std::fprintf(stderr, "usage: screen_bytes [--dec] [--typed] FILE KEYS\n");
    return 2;
  }
  CountingTerminal terminal(mode, unescape(argv[first + 1]), typed);
  Console console(terminal);
  PosixFileOpener files;
  try {
    runProgram(console, files, argv[first]);
  } catch (const ProgramExit&) {
    console.present();
  }
  terminal.finish();
  terminal.print();
  return 0;
}

#include "posix/posix_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/failure.hpp"

#include "term/plain_text_screens.hpp"

namespace hiscat {

// Readable keys in failure messages (internal: other tests may print keys too).
static void PrintTo(const KeyEvent& event, std::ostream* os) {
  *os << "{key " << static_cast<int>(event.key) << ", code " << static_cast<int>(event.code) << "}";
}

namespace {

// Autowrap off with the first bytes written, and on again at the end, with
// the default colours and, where nothing answered, the terminal's own
// cursor shape. No colour is ever set.
constexpr std::string_view EnterBytes = "\x1b[?7l";
constexpr std::string_view RestoreBytes = "\x1b(B\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h";
// Asked of the terminal before anything else is written: the cursor's shape
// (DECRQSS), the device attributes.
constexpr std::string_view Questions = "\x1bP$q q\x1b\\\x1b[c";

// The repaint after the first frame of `screen`.
std::string repaintOf(const Screen& screen, CursorShape cursor) {
  Renderer renderer(GlyphMode::Utf8);
  renderer.frame(screen, cursor);
  return renderer.repaint();
}

// The cursor put below the first frame of `screen`, before a stop, as the
// master reads it: the line feed as CR LF (ONLCR, the output processing
// raw mode keeps).
std::string stepBelowOf(const Screen& screen) {
  Renderer renderer(GlyphMode::Utf8);
  renderer.frame(screen, CursorShape::Hidden);
  std::string bytes = renderer.stepBelow();
  if (bytes.ends_with('\n')) bytes.insert(bytes.size() - 1, 1, '\r');
  return bytes;
}

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    ASSERT_GT(n, 0);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Everything readable on fd until `done` holds of it or ten seconds pass.
template <typename Done>
std::string readUntil(int fd, Done done) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done(text) && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

std::string readAvailable(int fd) {
  std::string text;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return text;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

Screen someScreen() {
  Screen screen;
  screen.clearScreen();
  screen.moveTo(3, 4);
  screen.writeText("abc");
  return screen;
}

// A pseudo-terminal in its default (cooked) modes.
class Pty : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    ASSERT_EQ(::tcgetattr(slave_, &cooked_), 0);
  }
  void TearDown() override {
    ::close(master_);
    ::close(slave_);
  }

  termios modes() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
  }

  int master_ = -1;
  int slave_ = -1;
  termios cooked_{};
};

TEST_F(Pty, RawModeWhileAliveAndTheSavedModesAfterRestore) {
  {
    PosixTerminal terminal(slave_, slave_, GlyphMode::Utf8);
    const termios raw = modes();
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    EXPECT_EQ(raw.c_oflag, cooked_.c_oflag);
    terminal.restore();
    EXPECT_TRUE(sameModes(modes(), cooked_));
    terminal.restore();  // a second time changes nothing
    EXPECT_TRUE(sameModes(modes(), cooked_));
  }
  {
    // The destructor restores too.
    PosixTerminal terminal(slave_, slave_, GlyphMode::Utf8);
    EXPECT_FALSE(sameModes(modes(), cooked_));
  }
  EXPECT_TRUE(sameModes(modes(), cooked_));
}

TEST_F(Pty, KeysFromTheTerminal) {
  PosixTerminal terminal(slave_, slave_, GlyphMode::Utf8);
  EXPECT_EQ(terminal.readKey(false), std::nullopt);  // nothing typed: at once
  writeAll(master_, "a\r\x1b[A\xc3\xa9\x19");
  EXPECT_EQ(terminal.readKey(true), (KeyEvent{Key::Character, 'a'}));
  EXPECT_EQ(terminal.readKey(true), (KeyEvent{Key::Enter, 0}));  // CR not turned into LF
  EXPECT_EQ(terminal.readKey(true), (KeyEvent{Key::Up, 0}));
  EXPECT_EQ(terminal.readKey(true), (KeyEvent{Key::Character, 130}));
  EXPECT_EQ(terminal.readKey(true), (KeyEvent{Key::Character, 25}));  // Ctrl+Y, a character
  // A lone Escape arrives once the short wait is over.
  writeAll(master_, "\x1b");
  EXPECT_EQ(terminal.readKey(true), (KeyEvent{Key::Escape, 0}));
}

TEST_F(Pty, TypedCtrlCComesBeforeTheKeysTypedAheadOfIt) {
  PosixTerminal terminal(slave_, slave_, GlyphMode::Utf8);
  writeAll(master_, "abc\r\x03xyz");
  EXPECT_EQ(terminal.readKey(true), (KeyEvent{Key::Break, 0}));  // Ctrl+C is a byte, not a signal
  EXPECT_EQ(terminal.readKey(false), std::nullopt);              // the rest was dropped
}

TEST_F(Pty, LoneEscapeWhilePolling) {
  PosixTerminal terminal(slave_, slave_, GlyphMode::Utf8);
  writeAll(master_, "\x1b");
  std::optional<KeyEvent> key;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!key && std::chrono::steady_clock::now() < deadline) {
    key = terminal.readKey(false);
    if (!key) {
      pollfd none{-1, 0, 0};
      ::poll(&none, 0, 5);
    }
  }
  EXPECT_EQ(key, (KeyEvent{Key::Escape, 0}));
}

TEST_F(Pty, SingleByteModeReadsHighBytesAsCodes) {
  PosixTerminal terminal(slave_, slave_, GlyphMode::DecGraphics);
  writeAll(master_, "\xb1");
  EXPECT_EQ(terminal.readKey(true), (KeyEvent{Key::Character, 0xb1}));
}

TEST_F(Pty, PresentWritesOnlyWhatChanged) {
  PosixTerminal terminal(slave_, slave_, GlyphMode::Utf8);
  const Screen screen = someScreen();
  terminal.present(screen, CursorShape::Underline);
  const std::string expected = std::string(Questions) + std::string(EnterBytes) +
                               Renderer(GlyphMode::Utf8).frame(screen, CursorShape::Underline);
  EXPECT_EQ(readUntil(master_, [&](const std::string& t) { return t.size() >= expected.size(); }), expected);
  terminal.present(screen, CursorShape::Underline);
  terminal.readKey(false);
  EXPECT_EQ(readAvailable(master_), "");
  terminal.bell();
  EXPECT_EQ(readUntil(master_, [](const std::string& t) { return !t.empty(); }), "\a");
  terminal.restore();
  EXPECT_EQ(readUntil(master_, [](const std::string& t) { return t.size() >= RestoreBytes.size(); }), RestoreBytes);
}

// What the terminal answers is no key, and is what the end sets back: the
// cursor's shape exactly as it was. A colour told anyway is no key either,
// and is not sent back.
TEST_F(Pty, TheAnswersAreSetBackAtTheEndAndAreNoKeys) {
  PosixTerminal terminal(slave_, slave_, GlyphMode::Utf8);
  terminal.present(someScreen(), CursorShape::Underline);
  const std::string first = readUntil(master_, [](const std::string& t) { return t.ends_with("\x1b[?25h"); });
  EXPECT_TRUE(first.starts_with(std::string(Questions) + std::string(EnterBytes)));
  writeAll(master_,
           "a\x1bP1$r2 q\x1b\\\x1b]12;rgb:1234/5678/9abc\x1b\\\x1b]12;rgb:0101/0202/0303\x1b\\"
           "\x1b[?62;22cb");
  EXPECT_EQ(terminal.readKey(true), (KeyEvent{Key::Character, 'a'}));
  EXPECT_EQ(terminal.readKey(true), (KeyEvent{Key::Character, 'b'}));
  terminal.restore();
  EXPECT_EQ(readAvailable(master_), "\x1b(B\x1b[0m\x1b[?7h\x1b[2 q\x1b[?25h");
}

// Answers that come only as the run ends are read then, not left to the
// shell as typed text.
TEST_F(Pty, AnswersStillOnTheirWayAreReadBeforeTheEnd) {
  PosixTerminal terminal(slave_, slave_, GlyphMode::Utf8);
  terminal.present(someScreen(), CursorShape::Hidden);
  readUntil(master_, [](const std::string& t) { return t.ends_with("\x1b[3;7H"); });
  writeAll(master_, "\x1bP1$r4 q\x1b\\\x1b[?1;2c");
  terminal.restore();
  EXPECT_EQ(readAvailable(master_), "\x1b(B\x1b[0m\x1b[?7h\x1b[4 q\x1b[?25h");
  pollfd p{slave_, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 0) << "nothing left for the shell";
}

TEST_F(Pty, InterruptIsOneBreak) {
  PosixTerminal terminal(slave_, slave_, GlyphMode::Utf8);
  ::raise(SIGINT);
  EXPECT_EQ(terminal.readKey(false), (KeyEvent{Key::Break, 0}));
  EXPECT_FALSE(terminal.takeBreak());
  ::raise(SIGINT);
  EXPECT_TRUE(terminal.takeBreak());
  EXPECT_FALSE(terminal.takeBreak());
  EXPECT_EQ(terminal.readKey(false), std::nullopt);
}

TEST_F(Pty, ResizeRepaintsTheHeldScreen) {
  PosixTerminal terminal(slave_, slave_, GlyphMode::Utf8);
  const Screen screen = someScreen();
  terminal.present(screen, CursorShape::Hidden);
  const std::string first =
      std::string(Questions) + std::string(EnterBytes) + Renderer(GlyphMode::Utf8).frame(screen, CursorShape::Hidden);
  EXPECT_EQ(readUntil(master_, [&](const std::string& t) { return t.size() >= first.size(); }), first);
  ::raise(SIGWINCH);
  EXPECT_EQ(terminal.readKey(false), std::nullopt);
  const std::string repaint = repaintOf(screen, CursorShape::Hidden);
  EXPECT_EQ(readUntil(master_, [&](const std::string& t) { return t.size() >= repaint.size(); }), repaint);
}

TEST_F(Pty, DiscardDropsTypedKeys) {
  PosixTerminal terminal(slave_, slave_, GlyphMode::Utf8);
  writeAll(master_, "xyz\x1b[1");
  pollfd p{slave_, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 10000), 1);
  terminal.readKey(false);  // some of it may now sit in the decoder
  terminal.discardTypedKeys();
  EXPECT_EQ(terminal.readKey(false), std::nullopt);
  writeAll(master_, "q");
  EXPECT_EQ(terminal.readKey(true), (KeyEvent{Key::Character, 'q'}));
}

TEST_F(Pty, SizeOfTheTerminal) {
  const auto size = terminalSize(slave_);
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->columns, 80);
  EXPECT_EQ(size->rows, 25);
  winsize none{};
  ASSERT_EQ(::ioctl(master_, TIOCSWINSZ, &none), 0);
  EXPECT_EQ(terminalSize(slave_), std::nullopt);  // 0 x 0 is no size
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_EQ(terminalSize(fds[0]), std::nullopt);
  ::close(fds[0]);
  ::close(fds[1]);
}

class Pipes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(input_), 0);
    ASSERT_EQ(::pipe(output_), 0);
  }
  void TearDown() override {
    for (int fd : {input_[0], input_[1], output_[0], output_[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }
  void closeInput() {
    ::close(input_[1]);
    input_[1] = -1;
  }
  int input_[2] = {-1, -1};
  int output_[2] = {-1, -1};
};

TEST_F(Pipes, KeysFromAPipeThenEndOfInputForever) {
  PosixTerminal terminal(input_[0], output_[1], GlyphMode::Utf8);
  writeAll(input_[1], "x\x1b");
  closeInput();
  EXPECT_EQ(terminal.readKey(true), (KeyEvent{Key::Character, 'x'}));
  EXPECT_EQ(terminal.readKey(true), (KeyEvent{Key::Escape, 0}));  // the end resolves the prefix
  EXPECT_EQ(terminal.readKey(true), (KeyEvent{Key::EndOfInput, 0}));
  EXPECT_EQ(terminal.readKey(true), (KeyEvent{Key::EndOfInput, 0}));
  EXPECT_EQ(terminal.readKey(false), (KeyEvent{Key::EndOfInput, 0}));
}

TEST_F(Pipes, OutputThatIsNoTerminalGetsTheSameStream) {
  PosixTerminal terminal(input_[0], output_[1], GlyphMode::DecGraphics);
  const Screen screen = someScreen();
  terminal.present(screen, CursorShape::Block);
  terminal.restore();
  EXPECT_EQ(readAvailable(output_[0]), std::string(EnterBytes) +
                                           Renderer(GlyphMode::DecGraphics).frame(screen, CursorShape::Block) +
                                           std::string(RestoreBytes));
}

// Signals that end the process: run in a child, which must die of the signal
// with the pseudo-terminal's modes given back and the restore bytes written.
class Ending : public Pty, public ::testing::WithParamInterface<int> {};

// An ending signal (not a crash) leaves the lines set for it on standard
// error after the restore.
TEST_P(Ending, RestoresThenDiesOfTheSignal) {
  const int signalNumber = GetParam();
  int errors[2];
  ASSERT_EQ(::pipe(errors), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::dup2(errors[1], 2);
    PosixTerminal terminal(slave_, slave_, GlyphMode::Utf8);
    terminal.setSignalLines({"hiscat: data.txt: line 1: a note", "hiscat: \x1b[31m…"});
    terminal.present(someScreen(), CursorShape::Block);
    ::raise(signalNumber);
    ::_exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), signalNumber);
  EXPECT_TRUE(sameModes(modes(), cooked_));
  const std::string output = readAvailable(master_);
  EXPECT_TRUE(output.ends_with(RestoreBytes)) << output.size() << " bytes";
  ::close(errors[1]);
  const bool crash = signalNumber == SIGSEGV || signalNumber == SIGBUS || signalNumber == SIGFPE ||
                     signalNumber == SIGILL || signalNumber == SIGABRT;
  EXPECT_EQ(readAvailable(errors[0]), crash ? "" : "hiscat: data.txt: line 1: a note\nhiscat: ?[31m…\n");
  ::close(errors[0]);
}

INSTANTIATE_TEST_SUITE_P(Signals, Ending,
                         ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT));

TEST_F(Pty, StopRestoresAndContinueTakesRawModeBackAndRepaints) {
  const Screen screen = someScreen();
  const std::string full = Renderer(GlyphMode::Utf8).frame(screen, CursorShape::Hidden);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PosixTerminal terminal(slave_, slave_, GlyphMode::Utf8);
    terminal.present(screen, CursorShape::Hidden);
    ::kill(::getpid(), SIGTSTP);
    const std::optional<KeyEvent> key = terminal.readKey(true);
    ::_exit(key == KeyEvent{Key::Character, 'q'} ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(sameModes(modes(), cooked_));
  const std::string beforeStop = readAvailable(master_);
  EXPECT_EQ(beforeStop,
            std::string(Questions) + std::string(EnterBytes) + full + stepBelowOf(screen) + std::string(RestoreBytes));

  // Running again, autowrap is off again with the repaint; the questions
  // are not asked again.
  ::kill(child, SIGCONT);
  const std::string again = std::string(EnterBytes) + repaintOf(screen, CursorShape::Hidden);
  EXPECT_EQ(readUntil(master_, [&](const std::string& t) { return t.size() >= again.size(); }), again);
  EXPECT_EQ(modes().c_lflag & ICANON, 0u);
  writeAll(master_, "q");
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A continue that comes right after the stop signal, before the program
// has stopped, is not lost: it does not stop for good.
TEST_F(Pty, ContinueBeforeTheStopIsDoneKeepsItRunning) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PosixTerminal terminal(slave_, slave_, GlyphMode::Utf8);
    terminal.present(someScreen(), CursorShape::Hidden);
    ::kill(::getpid(), SIGTSTP);
    ::kill(::getpid(), SIGCONT);
    static_cast<void>(terminal.takeBreak());  // the signals are seen to here
    terminal.restore();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  if (WIFSTOPPED(status)) {
    ::kill(child, SIGCONT);
    ::waitpid(child, &status, 0);
    FAIL() << "stopped after the continue";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(sameModes(modes(), cooked_));
}

// Ctrl+Z as a typed byte does what SIGTSTP does, and the frame held back for
// a key typed after it is the picture shown again.
TEST_F(Pty, CtrlZStopsLikeTheStopSignal) {
  const Screen screen = someScreen();
  const std::string full = Renderer(GlyphMode::Utf8).frame(screen, CursorShape::Hidden);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    // A job of its own: the typed stop stops the whole job.
    ::setpgid(0, 0);
    PosixTerminal terminal(slave_, slave_, GlyphMode::Utf8);
    [[maybe_unused]] const ssize_t told = ::write(ready[1], "r", 1);
    // The keys came in one write and are read at once: after 'x' the frame
    // is held while the Ctrl+Z waits to be taken.
    if (terminal.readKey(true) != KeyEvent{Key::Character, 'x'}) ::_exit(2);
    terminal.present(screen, CursorShape::Hidden);
    const std::optional<KeyEvent> key = terminal.readKey(true);
    ::_exit(key == KeyEvent{Key::Character, 'q'} ? 0 : 1);
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  writeAll(master_, "x\x1aq");
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(sameModes(modes(), cooked_));
  EXPECT_EQ(readAvailable(master_),
            std::string(Questions) + std::string(EnterBytes) + full + stepBelowOf(screen) + std::string(RestoreBytes));

  // The repaint turns autowrap off again.
  ::kill(child, SIGCONT);
  const std::string repainted = std::string(EnterBytes) + repaintOf(screen, CursorShape::Hidden);
  EXPECT_EQ(readUntil(master_, [&](const std::string& t) { return t.size() >= repainted.size(); }), repainted);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(Pipes, CtrlZFromAPipeIsDropped) {
  PosixTerminal terminal(input_[0], output_[1], GlyphMode::Utf8);
  writeAll(input_[1], "\x1ax");
  EXPECT_EQ(terminal.readKey(true), (KeyEvent{Key::Character, 'x'}));
}

TEST_F(Pipes, PlainTextScreensAndNoRestoreBytes) {
  {
    PosixTerminal terminal(input_[0], output_[1], GlyphMode::Utf8, ScreenForm::PlainText);
    writeAll(input_[1], "k");
    const Screen screen = someScreen();
    terminal.present(screen, CursorShape::Block);  // a key waits: written all the same
    terminal.bell();
    terminal.present(screen, CursorShape::Hidden);  // the same text: not again
    ::raise(SIGWINCH);
    EXPECT_EQ(terminal.readKey(true), (KeyEvent{Key::Character, 'k'}));
    terminal.restore();
  }
  EXPECT_EQ(readAvailable(output_[0]), PlainTextScreens::text(someScreen(), GlyphMode::Utf8));
}

// A write that fails for another reason than a reader gone ends the run
// once, with status 2 and its line, in either form; nothing is written after.
TEST(FullOutput, EndsTheRunOnceWithItsLine) {
  for (const ScreenForm form : {ScreenForm::Escapes, ScreenForm::PlainText}) {
    SCOPED_TRACE(form == ScreenForm::Escapes ? "escapes" : "plain text");
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    {
      PosixTerminal terminal(-1, full, GlyphMode::Utf8, form);
      EXPECT_EQ(terminal.outputFailure(), std::nullopt);
      try {
        terminal.present(someScreen(), CursorShape::Block);
        ADD_FAILURE() << "no ending";
      } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, 2);
        EXPECT_EQ(exit.errorLines, std::vector<std::string>{"hiscat: standard output: No space left on device"});
      }
      EXPECT_NO_THROW(terminal.present(Screen(), CursorShape::Hidden));
      terminal.bell();
      terminal.restore();
      EXPECT_EQ(terminal.outputFailure(), "hiscat: standard output: No space left on device");
    }
    ::close(full);
  }
}

TEST(NoKeyboard, TheFirstWaitMeetsTheEndOfInput) {
  PosixTerminal terminal(-1, -1, GlyphMode::Utf8, ScreenForm::PlainText);
  EXPECT_EQ(terminal.readKey(true), (KeyEvent{Key::EndOfInput, 0}));
  EXPECT_EQ(terminal.readKey(false), (KeyEvent{Key::EndOfInput, 0}));
}

}  // namespace
}  // namespace hiscat

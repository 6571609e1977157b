#include "posix/posix_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "posix/character_locale.hpp"
#include "term/frame_scheduler.hpp"
#include "term/input_queue.hpp"
#include "term/plain_text_screens.hpp"
#include "term/terminal_answers.hpp"

namespace hiscat {

namespace {

using Clock = InputQueue::Clock;

// How long after the questions were sent the end of the run waits for the
// answers not yet in: any later would reach the shell as typed text.
constexpr std::chrono::milliseconds AnswerWait{500};

// The bytes that put the terminal back (TerminalAnswers::restoreBytes), kept
// where a signal handler can write them: two copies, the one in force named
// by an atomic index, so that a handler never reads a copy being rewritten.
struct RestoreText {
  char bytes[256];
  std::size_t size;
};

// Shared with the signal handlers. The descriptors and saved modes are set
// before any handler is installed and not changed while one is; the flags
// are lock-free atomics.
struct SignalShared {
  int inputFd = -1;
  int outputFd = -1;
  int wakeFd = -1;  // write end of the self-pipe
  termios saved{};
  std::atomic<bool> rawActive{false};      // raw mode is on: the saved modes must come back
  std::atomic<bool> outputTouched{false};  // a frame was written: the restore bytes must follow
  std::atomic<bool> breakPending{false};
  std::atomic<bool> resized{false};
  std::atomic<bool> stopRequested{false};
  std::atomic<bool> continued{false};
  RestoreText restoreTexts[2]{};
  std::atomic<int> restoreInForce{0};
};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

SignalShared shared;
std::atomic<bool> instanceExists{false};

// Async-signal-safe: write and tcsetattr only, no allocation, no locks.
void writeRestoreBytes(int fd) {
  const RestoreText& text = shared.restoreTexts[shared.restoreInForce.load()];
  const char* data = text.bytes;
  std::size_t left = text.size;
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

void emergencyRestore() {
  if (shared.outputTouched.exchange(false)) writeRestoreBytes(shared.outputFd);
  if (shared.rawActive.exchange(false)) ::tcsetattr(shared.inputFd, TCSANOW, &shared.saved);
}

void wake() {
  if (shared.wakeFd < 0) return;
  const char byte = 0;
  // A full pipe already holds a wake-up; nothing to do if this one is lost.
  [[maybe_unused]] const ssize_t ignored = ::write(shared.wakeFd, &byte, 1);
}

extern "C" void recordSignal(int signalNumber) {
  const int savedErrno = errno;
  switch (signalNumber) {
    case SIGINT: shared.breakPending = true; break;
    case SIGWINCH: shared.resized = true; break;
    case SIGTSTP: shared.stopRequested = true; break;
    case SIGCONT: shared.continued = true; break;
    default: break;
  }
  wake();
  errno = savedErrno;
}

// Termination and crash signals: put the terminal back at once, then die of
// the same signal by its default action. It is done here rather than from the
// main flow because the main flow may be stuck (in open() of a file that
// never answers) or not be able to go on at all (a crash).
extern "C" void restoreAndDie(int signalNumber) {
  const int savedErrno = errno;
  emergencyRestore();
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  ::sigaction(signalNumber, &defaultAction, nullptr);
  // Blocked while this handler runs: delivered, by its default action, as
  // soon as the handler returns.
  ::raise(signalNumber);
  errno = savedErrno;
}

// Every signal whose default action ends the process is handled: one left
// to its default would end it with raw mode still on. The real-time signals
// (SIGRTMIN to SIGRTMAX) are terminating ones too; their numbers are known
// only at run time.
constexpr int RecordedSignals[] = {SIGINT, SIGWINCH, SIGTSTP, SIGCONT};
constexpr int TerminatingSignals[] = {SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE, SIGUSR1, SIGUSR2,   SIGALRM,
                                      SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPWR,  SIGSTKFLT, SIGIO};
// Raised by the process's own faults (a bad system call and a breakpoint
// trap among them): taken over whatever disposition was found.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

// Lets the crash handler run after a stack overflow.
alignas(16) char alternateStack[64 * 1024];

}  // namespace

std::optional<TerminalSize> terminalSize(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return std::nullopt;
  // Some pseudo-terminals report 0 x 0: no size known.
  if (size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
  return TerminalSize{size.ws_col, size.ws_row};
}

namespace {

std::unique_ptr<ScreenWriter> writerFor(ScreenForm form, GlyphMode mode) {
  if (form == ScreenForm::PlainText) return std::make_unique<PlainTextScreens>(mode);
  return std::make_unique<TerminalScreens>(mode);
}

}  // namespace

struct PosixTerminal::State {
  State(int input, int output, GlyphMode mode, ScreenForm form)
      : inputFd(input),
        outputFd(output),
        escapes(form == ScreenForm::Escapes),
        keys(mode == GlyphMode::Utf8 ? InputEncoding::Utf8 : InputEncoding::SingleByte),
        frames(writerFor(form, mode)) {}

  void enterRawMode();
  void leaveRawMode();
  void writeAll(std::string_view bytes);
  void repaint();
  void stop();
  void serviceSignals();
  std::optional<KeyEvent> takeReady();
  bool inputWaiting() const;
  void readInput();
  void drainWakePipe();
  // The questions to the terminal and their answers.
  void decideAsking();
  std::string_view questions();
  void takeAnswers();
  void awaitAnswers();
  bool answersAwaited() const { return questionsSent && !answers.complete() && !keys.ended(); }

  int inputFd;
  int outputFd;
  bool escapes;  // escape sequences are written: the terminal needs putting back
  bool inputIsTerminal = false;
  bool stopHandled = false;  // SIGTSTP is ours, not ignored: Ctrl+Z may stop
  termios raw{};
  int wakeRead = -1;
  int wakeWrite = -1;
  InputQueue keys;
  FrameScheduler frames;
  bool restored = false;
  bool alternateStackSet = false;
  stack_t previousStack{};
  std::vector<std::pair<int, struct sigaction>> previousActions;
  bool askTerminal = false;  // the keyboard is the terminal written to: it can be asked
  bool questionsSent = false;
  Clock::time_point askedAt{};
  TerminalAnswers answers;
};

void PosixTerminal::State::enterRawMode() {
  if (!inputIsTerminal) return;
  shared.rawActive = true;
  ::tcsetattr(inputFd, TCSADRAIN, &raw);
}

void PosixTerminal::State::leaveRawMode() {
  if (shared.rawActive.exchange(false)) ::tcsetattr(inputFd, TCSADRAIN, &shared.saved);
}

void PosixTerminal::State::writeAll(std::string_view bytes) {
  if (bytes.empty()) return;
  // The first escape bytes since the terminal was last put back take the
  // cursor colour along (see TerminalAnswers::enterBytes), in the same write,
  // after the questions the first time: some terminals (urxvt, mlterm) draw
  // the cursor in their default foreground, which may be black, and the
  // screen is painted black. The Linux console, since 3.15, takes ESC ] and a
  // digit as the start of an OSC string and drops it. Plain text needs no
  // putting back.
  std::string withEnter;
  if (escapes && !shared.outputTouched.exchange(true)) {
    withEnter.append(questions()).append(answers.enterBytes()).append(bytes);
    bytes = withEnter;
  }
  while (!bytes.empty()) {
    const ssize_t written = ::write(outputFd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{outputFd, POLLOUT, 0};
      ::poll(&out, 1, -1);
      continue;
    }
    // The output is gone (closed, hung up): there is no one left to show
    // the rest to.
    return;
  }
}

void PosixTerminal::State::repaint() { writeAll(frames.repaint()); }

namespace {

// Takes a flag a handler set. Looked at before it is exchanged, because the
// break check runs on every console call and a plain load costs far less
// than a locked exchange.
bool takeFlag(std::atomic<bool>& flag) {
  return flag.load(std::memory_order_relaxed) && flag.exchange(false);
}

}  // namespace

void PosixTerminal::State::stop() {
  // The picture left behind, and shown again on return, is the latest one.
  writeAll(frames.flush());
  awaitAnswers();
  // Put back as at the end; the repaint on continuing sets it up again.
  if (shared.outputTouched.exchange(false)) writeRestoreBytes(outputFd);
  leaveRawMode();
  ::raise(SIGSTOP);
  // Running again.
  shared.continued = false;
  enterRawMode();
  shared.resized = false;
  repaint();
}

void PosixTerminal::State::serviceSignals() {
  if (restored) return;
  if (takeFlag(shared.stopRequested)) stop();
  if (takeFlag(shared.continued)) {
    // Stopped and continued from outside: the shell may have set its own
    // modes meanwhile, and the screen may have been drawn over.
    enterRawMode();
    shared.resized = false;
    repaint();
  }
  if (takeFlag(shared.resized)) repaint();
}

std::optional<KeyEvent> PosixTerminal::State::takeReady() {
  serviceSignals();
  if (takeFlag(shared.breakPending)) return KeyEvent{Key::Break, 0};
  return keys.take(Clock::now(), [this] { return inputWaiting(); });
}

bool PosixTerminal::State::inputWaiting() const {
  pollfd input{inputFd, POLLIN, 0};
  return !keys.ended() && ::poll(&input, 1, 0) > 0;
}

void PosixTerminal::State::readInput() {
  char buffer[4096];
  const ssize_t count = ::read(inputFd, buffer, sizeof buffer);
  if (count > 0) {
    keys.feed(std::string_view(buffer, static_cast<std::size_t>(count)), Clock::now());
    takeAnswers();
    return;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  // End of file, or an error such as EIO from a hung-up terminal: no more
  // keys will come.
  keys.endInput();
}

void PosixTerminal::State::drainWakePipe() {
  char buffer[64];
  while (::read(wakeRead, buffer, sizeof buffer) > 0) {
  }
}

namespace {

void publishRestoreBytes(const TerminalAnswers& answers) {
  const std::string bytes = answers.restoreBytes();
  const int next = 1 - shared.restoreInForce.load();
  RestoreText& text = shared.restoreTexts[next];
  text.size = std::min(bytes.size(), sizeof text.bytes);
  std::copy_n(bytes.data(), text.size, text.bytes);
  shared.restoreInForce = next;
}

}  // namespace

// The terminal is asked only when its answers come back on the keyboard
// read: input and output are the same terminal device.
void PosixTerminal::State::decideAsking() {
  struct stat input {};
  struct stat output {};
  askTerminal = escapes && inputIsTerminal && ::fstat(inputFd, &input) == 0 && ::fstat(outputFd, &output) == 0 &&
                S_ISCHR(input.st_mode) && input.st_rdev == output.st_rdev;
}

// The questions, once, with the first bytes written: never a wait for them.
std::string_view PosixTerminal::State::questions() {
  if (!askTerminal || questionsSent) return {};
  questionsSent = true;
  askedAt = Clock::now();
  return TerminalQuestions;
}

void PosixTerminal::State::takeAnswers() {
  const bool lit = answers.cursorByForeground();
  bool changed = false;
  while (auto report = keys.takeReport()) {
    answers.take(*report);
    changed = true;
  }
  if (!changed) return;
  publishRestoreBytes(answers);
  // The restore bytes give the foreground back before it is changed. The
  // picture is drawn again with it, as mlterm draws a cursor in the new
  // colour only where cells change.
  if (!lit && answers.cursorByForeground() && shared.outputTouched && !restored) {
    writeAll(std::string(ProgramForeground) + frames.repaint());
  }
}

// Before the terminal is put back: answers still on their way are read now,
// up to AnswerWait after the asking, rather than left to the shell.
void PosixTerminal::State::awaitAnswers() {
  while (answersAwaited()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(askedAt + AnswerWait - Clock::now());
    if (left.count() <= 0) return;
    pollfd input{inputFd, POLLIN, 0};
    const int ready = ::poll(&input, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (input.revents & POLLNVAL) != 0) return;
    readInput();
  }
}

GlyphMode PosixTerminal::localeGlyphMode() {
  return characterLocaleIsUtf8() ? GlyphMode::Utf8 : GlyphMode::DecGraphics;
}

PosixTerminal::PosixTerminal(int inputFd, int outputFd)
    : PosixTerminal(inputFd, outputFd, localeGlyphMode(),
                    ::isatty(outputFd) ? ScreenForm::Escapes : ScreenForm::PlainText) {}

PosixTerminal::PosixTerminal(int inputFd, int outputFd, GlyphMode mode, ScreenForm form) {
  if (instanceExists.exchange(true)) throw std::logic_error("only one PosixTerminal may exist at a time");
  state_ = std::make_unique<State>(inputFd, outputFd, mode, form);
  State& s = *state_;
  // No keyboard at all: the first wait for a key meets the end of input.
  if (inputFd < 0) s.keys.endInput();

  int pipeFds[2];
  if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
    instanceExists = false;
    throw std::runtime_error("cannot create the signal pipe");
  }
  s.wakeRead = pipeFds[0];
  s.wakeWrite = pipeFds[1];

  shared.inputFd = inputFd;
  shared.outputFd = outputFd;
  shared.wakeFd = s.wakeWrite;
  shared.rawActive = false;
  shared.outputTouched = false;
  shared.breakPending = false;
  shared.resized = false;
  shared.stopRequested = false;
  shared.continued = false;
  publishRestoreBytes(s.answers);

  if (::tcgetattr(inputFd, &shared.saved) == 0) {
    s.inputIsTerminal = true;
    s.raw = shared.saved;
    // Bytes exactly as typed: no CR to LF, no flow control, no parity
    // stripping, no break as a signal.
    s.raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    s.raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    s.raw.c_cflag |= CS8;
    // No echo, no line editing, Ctrl+C, Ctrl+Z, Ctrl+V as bytes. Output
    // processing stays as it was.
    s.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // read() returns as soon as one byte is there; poll() does the waiting.
    s.raw.c_cc[VMIN] = 1;
    s.raw.c_cc[VTIME] = 0;
  }

  // The handlers that put the terminal back are needed only where there is
  // something to put back: raw mode, or escape bytes written. Plain text
  // from keys that are no terminal ends by any signal as it would anyway.
  const bool terminalToPutBack = s.inputIsTerminal || s.escapes;
  if (terminalToPutBack) {
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    stack.ss_flags = 0;
    s.alternateStackSet = ::sigaltstack(&stack, &s.previousStack) == 0;
  }

  // One call a signal sets the handler and reads what it replaces. Signals
  // are held back meanwhile, so that one ignored by whoever started us
  // (nohup, a background job) and set back to ignored at once never meets
  // the handler: setting it ignored drops one that came in between.
  sigset_t everything;
  sigset_t before;
  sigfillset(&everything);
  ::sigprocmask(SIG_SETMASK, &everything, &before);
  auto install = [&s](int signalNumber, void (*handler)(int), int flags, bool keepIgnored) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    struct sigaction previous {};
    if (::sigaction(signalNumber, &action, &previous) != 0) return;
    if (keepIgnored && previous.sa_handler == SIG_IGN) {
      ::sigaction(signalNumber, &previous, nullptr);
      return;
    }
    s.previousActions.emplace_back(signalNumber, previous);
  };
  for (int signalNumber : RecordedSignals) {
    install(signalNumber, recordSignal, SA_RESTART, signalNumber == SIGINT || signalNumber == SIGTSTP);
  }
  if (terminalToPutBack) {
    for (int signalNumber : TerminatingSignals) install(signalNumber, restoreAndDie, 0, true);
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
      install(signalNumber, restoreAndDie, 0, true);
    }
    for (int signalNumber : CrashSignals) install(signalNumber, restoreAndDie, SA_RESETHAND | SA_ONSTACK, false);
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  s.stopHandled = std::any_of(s.previousActions.begin(), s.previousActions.end(),
                              [](const auto& entry) { return entry.first == SIGTSTP; });

  s.decideAsking();
  s.enterRawMode();
}

PosixTerminal::~PosixTerminal() {
  restore();
  State& s = *state_;
  shared.wakeFd = -1;
  ::close(s.wakeRead);
  ::close(s.wakeWrite);
  instanceExists = false;
}

void PosixTerminal::restore() {
  State& s = *state_;
  if (s.restored) return;
  // The last picture is drawn even when keys typed ahead are left over.
  s.writeAll(s.frames.flush());
  s.awaitAnswers();
  s.restored = true;
  // The terminal first, the handlers after: a terminating signal that comes
  // in between still finds its handler, which then has nothing left to put
  // back, instead of a default action that would leave raw mode on. A stop
  // or resize recorded now is never acted on.
  if (shared.outputTouched.exchange(false)) writeRestoreBytes(s.outputFd);
  s.leaveRawMode();
  for (auto it = s.previousActions.rbegin(); it != s.previousActions.rend(); ++it) {
    ::sigaction(it->first, &it->second, nullptr);
  }
  s.previousActions.clear();
  if (s.alternateStackSet) {
    if (s.previousStack.ss_flags & SS_DISABLE) {
      stack_t disable{};
      disable.ss_flags = SS_DISABLE;
      ::sigaltstack(&disable, nullptr);
    } else {
      ::sigaltstack(&s.previousStack, nullptr);
    }
    s.alternateStackSet = false;
  }
}

void PosixTerminal::present(const Screen& screen, CursorShape cursor) {
  State& s = *state_;
  if (s.restored) return;
  s.serviceSignals();
  s.writeAll(s.frames.present(screen, cursor, s.keys.keyWaiting()));
}

std::optional<KeyEvent> PosixTerminal::readKey(bool wait) {
  State& s = *state_;
  for (bool polled = false;; polled = true) {
    if (auto key = s.takeReady()) {
      if (key->key != Key::Suspend) return key;
      // Ctrl+Z stops the process as SIGTSTP does, where a job-control shell
      // can let it run again: not for keys from a pipe or a file, nor for a
      // session leader (`xterm -e hiscat`), which no shell is above, nor
      // when whoever started us ignores SIGTSTP.
      if (s.stopHandled && s.inputIsTerminal && !s.restored && ::getsid(0) != ::getpid()) s.stop();
      continue;
    }
    if (polled && !wait) return std::nullopt;

    int timeout = wait ? -1 : 0;
    if (const auto expiry = s.keys.wakeAt(); wait && expiry) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*expiry - Clock::now());
      timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 1));
    }
    pollfd fds[2] = {{s.inputFd, POLLIN, 0}, {s.wakeRead, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      // poll itself refuses: waiting again would fail the same way.
      s.keys.endInput();
      continue;
    }
    if (fds[1].revents != 0) s.drainWakePipe();
    if ((fds[0].revents & POLLNVAL) != 0) {
      s.keys.endInput();
    } else if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      s.readInput();
    }
  }
}

void PosixTerminal::bell() {
  State& s = *state_;
  if (!s.restored) s.writeAll(s.frames.bell());
}

bool PosixTerminal::takeBreak() {
  state_->serviceSignals();
  return takeFlag(shared.breakPending);
}

bool PosixTerminal::takeAnyBreak() {
  if (takeBreak()) return true;
  // A typed Ctrl+C is a byte in the input: what was typed is read now, and
  // the keys stay for later.
  State& s = *state_;
  if (s.keys.takeBreak()) return true;
  if (s.inputWaiting()) s.readInput();
  return s.keys.takeBreak();
}

void PosixTerminal::discardTypedKeys() {
  State& s = *state_;
  // Answers still on their way are no typed keys, and half of one would be.
  if (s.inputIsTerminal && !s.answersAwaited()) ::tcflush(s.inputFd, TCIFLUSH);
  s.keys.clear();
}

bool PosixTerminal::outputIsTerminal() const { return state_->escapes; }

}  // namespace hiscat
